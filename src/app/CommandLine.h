// The options reader both programs share: walks argv, hands out values and
// whole numbers, and ends the program with status 2 and a clear message on
// a bad command line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace app {

class CommandLine {
 public:
  CommandLine(int argc, char** argv, const char* program) : argc_(argc), argv_(argv), program_(program) {}

  /// Moves to the next option; false when there are none left.
  bool Next() {
    if (++i_ >= argc_) return false;
    arg_ = argv_[i_];
    return true;
  }
  const std::string& arg() const { return arg_; }

  /// The value after the current option.
  std::string Value() {
    if (i_ + 1 >= argc_) Fail(arg_ + " needs a value");
    return argv_[++i_];
  }
  /// The whole number after the current option.
  long long Number() {
    const std::string option = arg_;
    const std::string v = Value();
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    if (v.empty() || *end) Fail(option + " needs a whole number, not '" + v + "'");
    return n;
  }

  [[noreturn]] void Fail(const std::string& msg) const {
    std::fprintf(stderr, "%s: %s (try --help)\n", program_, msg.c_str());
    std::exit(2);
  }

 private:
  int argc_;
  char** argv_;
  const char* program_;
  int i_ = 0;
  std::string arg_;
};

}  // namespace app
