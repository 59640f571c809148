/*
 * Renames a file and its SQLite companions in step: a UTC stamp makes the base name, a counter
 * finds one that neither a file nor a companion holds, then the main file moves before the
 * companions.
 */
#include "engine/prefs/DamagedFile.h"

#include <filesystem>

namespace engine {

namespace {
namespace fs = std::filesystem;

bool AnyExists(const std::string& base) {
  std::error_code ec;
  return fs::exists(base, ec) || fs::exists(base + "-wal", ec) || fs::exists(base + "-shm", ec);
}
}  // namespace

std::string UtcStamp(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

bool MoveDamagedAside(const std::string& file, std::string& moved, std::string& why) {
  const std::string stem = file + ".damaged-" + UtcStamp();
  moved = stem;
  for (int n = 2; AnyExists(moved); ++n) moved = stem + "." + std::to_string(n);
  std::error_code ec;
  fs::rename(file, moved, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  // SQLite looks for the companions under the main file's name, so they take the same new one; a
  // missing one is skipped.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = file + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, moved + suffix, ec);
    if (ec) {
      why = "moved the file to " + moved + " but not its " + suffix + " file: " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace engine
