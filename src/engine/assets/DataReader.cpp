/*
 * Writes a failure into the error string that a reader shares with its child readers, so the first
 * one recorded anywhere in the tree stays.
 */
#include "engine/assets/DataReader.h"

namespace engine {

bool DataReader::Fail(const std::string& field, const std::string& problem) {
  return FailAt(field.empty() ? path_ : Join(field), problem);
}

bool DataReader::FailAt(const std::string& fullPath, const std::string& problem) {
  if (error_->empty()) {
    if (fullPath.empty())
      *error_ = file_ + ": " + problem;
    else
      *error_ = file_ + ": field '" + fullPath + "': " + problem;
  }
  return false;
}

}  // namespace engine
