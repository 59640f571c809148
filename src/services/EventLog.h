// The analytics service's local backend: an append-only table of events
// (name, wall-clock time) in its own SQLite file, `events.db`, in the same
// data folder as the settings store. It is a separate file on purpose: its
// writes and locks never touch the player's progress in `prefs.db`, and a
// damaged or busy event log costs events, never settings.
//
// The table keeps at most `maxEvents` rows; each append drops the oldest
// rows past that. Writes use WAL with synchronous=NORMAL (a power cut may
// lose the last few events, never the file) and a short busy timeout, so a
// reader holding the file (a tester with the sqlite3 shell) costs a frame a
// few milliseconds and the events wait for the next append.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct AnalyticsEvent {
  std::string name;
  /// Milliseconds since 1970-01-01 UTC, taken when the event was logged.
  int64_t timeMs = 0;
};

class EventLog {
 public:
  static constexpr const char* kFileName = "events.db";
  /// Rows kept: about a year of a daily player's events, a few hundred KB.
  static constexpr int kDefaultMaxEvents = 10000;
  /// How long an append waits for another connection's lock.
  static constexpr int kDefaultBusyTimeoutMs = 10;

  enum class Result { Ok, Busy, Failed };

  struct Row {
    int64_t id = 0;
    std::string name;
    int64_t timeMs = 0;
  };

  EventLog();
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  /// Opens (creating if needed) `dir`/events.db. A damaged file, or a
  /// database that is not an event log, is renamed to
  /// `events.db.damaged-<UTC time>` and a fresh log started. False with
  /// `why` set when no file could be used.
  bool Open(const std::string& dir, int maxEvents, int busyTimeoutMs, std::string* why);
  void Close();
  bool IsOpen() const;
  const std::string& path() const;

  /// Appends all `events` in one transaction, then trims to the cap. Busy
  /// or Failed means nothing was written (`why` says what went wrong).
  Result Append(const std::vector<AnalyticsEvent>& events, std::string* why);

  /// Every row, oldest first (tools and tests; not for the frame).
  std::vector<Row> ReadAll() const;
  int64_t Count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
