/*
 * Sends each line through one spdlog logger to the console sink and to the capture sinks attached
 * at that moment, then to an optional tap. The logger itself passes every level; filtering happens
 * only in the console sink, so captures also see lines the console drops. A LogCapture adds its
 * sink to the logger's list when constructed and takes it out when destroyed. Logger and console
 * sink live in one static, built on first use.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// Folds spdlog's finer levels into four: trace becomes Debug and critical becomes Error, while a
// level passed through ToSpd comes back unchanged.
LogLevel FromSpd(spdlog::level::level_enum l) {
  switch (l) {
    case spdlog::level::trace:
    case spdlog::level::debug: return LogLevel::Debug;
    case spdlog::level::warn: return LogLevel::Warning;
    case spdlog::level::err:
    case spdlog::level::critical: return LogLevel::Error;
    default: return LogLevel::Info;
  }
}

// Plain lines on stderr; warnings and errors are prefixed with their level.
class ConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  bool on = true;
  bool debug = false;

 protected:
  void sink_it_(const spdlog::details::log_msg& m) override {
    if (!on) return;
    if (m.level <= spdlog::level::debug && !debug) return;
    const char* prefix = "";
    if (m.level == spdlog::level::warn) prefix = "warning: ";
    if (m.level >= spdlog::level::err) prefix = "error: ";
    // The payload is not null-terminated, so its size is given as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, int(m.payload.size()), m.payload.data());
  }
  void flush_() override { std::fflush(stderr); }
};

// Lines are kept back to back in one reserved text, so that capturing a line
// (the simulator captures every race) allocates nothing; the LogLine list is
// made when someone reads it.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  CaptureSink() {
    text_.reserve(64 * 1024);
    entries_.reserve(1024);
  }
  const std::vector<LogLine>& Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only entries past built_ are converted: after three lines were read and two more written,
    // the loop runs for indexes 3 and 4. The returned reference is to the member list, which a
    // later read may grow and Clear empties.
    for (; built_ < entries_.size(); ++built_) {
      const Entry& e = entries_[built_];
      lines_.push_back({e.level, text_.substr(e.begin, e.size)});
    }
    return lines_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.clear();
    entries_.clear();
    lines_.clear();
    built_ = 0;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& m) override {
    // The entry must be made before the append, as begin is the text's length so far: after "abc",
    // the line "de" gets begin 3 and size 2.
    entries_.push_back({FromSpd(m.level), text_.size(), m.payload.size()});
    text_.append(m.payload.data(), m.payload.size());
  }
  void flush_() override {}

 private:
  struct Entry {
    LogLevel level;
    size_t begin, size;
  };
  std::string text_;
  std::vector<Entry> entries_;
  std::vector<LogLine> lines_;
  size_t built_ = 0;
};

struct State {
  std::shared_ptr<ConsoleSink> console = std::make_shared<ConsoleSink>();
  std::shared_ptr<spdlog::logger> logger;
  State() {
    logger = std::make_shared<spdlog::logger>("korvanta", console);
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::warn);
  }
};

State& S() {
  static State s;
  return s;
}

std::atomic<Log::Tap> tapFn{nullptr};

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  // Passed as a finished message, not a format string, so braces in the text print as they are.
  S().logger->log(ToSpd(level), spdlog::string_view_t(text.data(), text.size()));
  // Loaded once into a local, so a tap removed by another thread between test and call cannot turn
  // into a null call.
  if (Tap tap = tapFn.load(std::memory_order_acquire)) tap(level, text);
}

void Log::SetTap(Tap tap) { tapFn.store(tap, std::memory_order_release); }

void Log::SetConsole(bool on) { S().console->on = on; }
void Log::SetConsoleDebug(bool on) { S().console->debug = on; }

struct LogCapture::Impl {
  std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
};

LogCapture::LogCapture() : impl_(std::make_shared<Impl>()) { S().logger->sinks().push_back(impl_->sink); }

LogCapture::~LogCapture() {
  auto& sinks = S().logger->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), impl_->sink), sinks.end());
}

const std::vector<LogLine>& LogCapture::lines() const { return impl_->sink->Lines(); }

std::vector<std::string> LogCapture::texts() const {
  std::vector<std::string> out;
  for (auto& l : lines()) out.push_back(l.text);
  return out;
}

int LogCapture::Count(std::string_view text) const {
  return int(std::count_if(lines().begin(), lines().end(), [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::CountContaining(std::string_view part) const {
  return int(std::count_if(lines().begin(), lines().end(),
                           [&](const LogLine& l) { return l.text.find(part) != std::string::npos; }));
}

void LogCapture::Clear() { impl_->sink->Clear(); }

}  // namespace engine
