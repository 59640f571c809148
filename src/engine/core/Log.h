// The engine's log, through spdlog. The game's own lines are plain text;
// warnings and errors carry their level. LogCapture records lines in tests.
#pragma once

#include <spdlog/fmt/fmt.h>

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
 public:
  static void Write(LogLevel level, std::string_view text);

  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Format(LogLevel::Info, f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) {
    Format(LogLevel::Debug, f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Format(LogLevel::Warning, f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Format(LogLevel::Error, f, std::forward<A>(a)...);
  }

  /// Formats into a buffer on the stack: a line of ordinary length costs no
  /// heap allocation (lines are written while racing).
  template <class... A>
  static void Format(LogLevel level, fmt::format_string<A...> f, A&&... a) {
    fmt::memory_buffer buf;
    fmt::format_to(std::back_inserter(buf), f, std::forward<A>(a)...);
    Write(level, std::string_view(buf.data(), buf.size()));
  }

  /// Turns console output off or on (captures still see every line).
  static void SetConsole(bool on);
  /// Debug lines are dropped from the console unless asked for.
  static void SetConsoleDebug(bool on);

  /// One function that sees every line after the sinks, on the writing
  /// thread; null removes it. For observers that cannot use a sink (the
  /// crash reporter keeps recent lines in fixed buffers), so it must not
  /// allocate, block or log.
  using Tap = void (*)(LogLevel level, std::string_view text);
  static void SetTap(Tap tap);
};

struct LogLine {
  LogLevel level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

/// Records every log line written while it exists.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const;
  /// The texts only, in order.
  std::vector<std::string> texts() const;
  /// How many lines have exactly this text.
  int Count(std::string_view text) const;
  /// How many lines contain this text.
  int CountContaining(std::string_view part) const;
  void Clear();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
