// The options reader the programs share: walks the arguments, hands out
// values, file and folder names that are not empty and whole numbers checked
// against their range, and keeps the first problem instead of ending the
// process, so the programs (and the tests) decide what a bad command line does.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace app {

class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}

  /// Moves to the next option; false when there are none left or a problem was met.
  bool Next() {
    if (failed() || ++i_ >= args_.size()) return false;
    arg_ = args_[i_];
    return true;
  }
  const std::string& arg() const { return arg_; }

  /// The value after the current option.
  bool Value(std::string& out) {
    if (i_ + 1 >= args_.size()) return Fail(arg_ + " needs a value");
    out = args_[++i_];
    return true;
  }

  /// The file or folder name after the current option; `what` names it in
  /// the message ("a folder"). An empty name is refused: a program given
  /// one would quietly use its default place instead.
  bool Path(const char* what, std::string& out) {
    const std::string option = arg_;
    std::string v;
    if (!Value(v)) return false;
    if (v.empty()) return Fail(option + " needs " + what + ", not an empty value");
    out = std::move(v);
    return true;
  }

  /// The whole number after the current option, read as a 64-bit value and
  /// refused unless it lies in [min, max].
  bool Number(int64_t min, int64_t max, int64_t& out) {
    const std::string option = arg_;
    std::string v;
    if (!Value(v)) return false;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    // strtoll skips leading blanks; a number on the command line has none.
    if (v.empty() || *end || std::isspace(static_cast<unsigned char>(v[0])))
      return Fail(option + " needs a whole number, not '" + v + "'");
    if (errno == ERANGE || n < min || n > max)
      return Fail(option + " must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " + v);
    out = n;
    return true;
  }

  /// Keeps the first problem; always false, so callers can `return Fail(...)`.
  bool Fail(const std::string& msg) {
    if (error_.empty()) error_ = msg;
    return false;
  }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::vector<std::string> args_;
  size_t i_ = 0;  // args_[0] is the program
  std::string arg_;
  std::string error_;
};

}  // namespace app
