// The analytics service over its event log: the cap, a busy file, a damaged
// file, a folder it cannot use.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "AnalyticsTestDir.h"
#include "engine/core/Log.h"
#include "services/TrackingEvent.h"

namespace fs = std::filesystem;
using namespace analytics_test;

// Runs the process-wide AnalyticsService against a real event file in a folder of its own and
// reads the stored names back, oldest first, through Names. Initialize is called again within a
// test to stand for the next run of the game, and the fixture's TearDown shuts the service down so
// that no open file or queued event reaches the next test. Trouble comes from outside the service:
// a second SQLite connection holds the lock, or a bad file or path is in place before Initialize.
// Results are checked in the file, in PendingCount and in captured log lines.
TEST_F(Analytics, TheLogKeepsOnlyTheNewestEventsPastItsCap) {
  ASSERT_TRUE(AnalyticsService::Initialize(dir, {.maxEvents = 50}));
  for (int i = 0; i < 120; ++i) AnalyticsService::LogEvent("e" + std::to_string(i));
  EventLog* log = AnalyticsService::Log();
  ASSERT_NE(log, nullptr);
  const auto names = Names(*log);
  // 120 events went in under a cap of 50, so e0 to e69 are gone and e70 to e119 remain.
  ASSERT_EQ(names.size(), 50u);
  EXPECT_EQ(names.front(), "e70") << "the oldest are dropped";
  EXPECT_EQ(names.back(), "e119");

  // A later run with a smaller cap trims the file it finds at its first write.
  ASSERT_TRUE(AnalyticsService::Initialize(dir, {.maxEvents = 10}));
  // The file still holds e70 to e119. This write makes 51 events, and the cut to 10 keeps the new
  // one plus the nine before it, e111 to e119.
  AnalyticsService::LogEvent("next run");
  const auto trimmed = Names(*AnalyticsService::Log());
  ASSERT_EQ(trimmed.size(), 10u);
  EXPECT_EQ(trimmed.front(), "e111");
  EXPECT_EQ(trimmed.back(), "next run");
}

TEST_F(Analytics, EventsWaitWhileAnotherConnectionHoldsTheFileAndKeepTheirOrder) {
  // The 1 ms busy timeout keeps a blocked write short, which the elapsed-time check below depends
  // on.
  ASSERT_TRUE(AnalyticsService::Initialize(dir, {.busyTimeoutMs = 1}));
  AnalyticsService::LogEvent("first");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((fs::path(dir) / EventLog::kFileName).c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write to
  // take it, and the events below would simply be stored.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto start = std::chrono::steady_clock::now();
  AnalyticsService::LogEvent("second");
  AnalyticsService::LogEvent("third");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(AnalyticsService::PendingCount(), 2u);
  EXPECT_LT(waited, std::chrono::milliseconds(500)) << "a busy log must not hold the frame";

  // The lock is gone from here on, so the three events still pending below are held back by the
  // retry pause alone.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  AnalyticsService::LogEvent("fourth");
  EXPECT_EQ(AnalyticsService::PendingCount(), 3u) << "no new try within a second of a busy file";
  // Flush does not wait out the pause. The queue goes in behind "first", which was stored before
  // the lock, so the order of logging survives.
  EXPECT_TRUE(AnalyticsService::Flush());
  EXPECT_EQ(Names(*AnalyticsService::Log()), (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

namespace {

// Reads the whole file unconverted for an exact comparison. The empty braces are the end-of-stream
// iterator, and a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST_F(Analytics, ADamagedLogIsMovedAsideWithAnErrorLineAndAFreshOneStarted) {
  const fs::path file = fs::path(dir) / EventLog::kFileName;
  struct Damage {
    const char* why;
    void (*make)(const fs::path&);
    // A database that opens is switched to WAL before its table is found
    // to be someone else's, so only its contents survive the move.
    bool intact;
  } cases[] = {
      {"bytes that are no database",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(8192, 'x'); }, true},
      {"someone else's database with a table of that name",
       [](const fs::path& f) {
         sqlite3* db = nullptr;
         // A failed ASSERT leaves only this lambda, not the test, which is why the loop asks
         // HasFatalFailure after calling make.
         ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE events (what TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       },
       false},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.why);
    // The service from the previous case still has its file open, so it is shut down before the
    // folder is wiped.
    AnalyticsService::Shutdown();
    fs::remove_all(dir);
    fs::create_directories(dir);
    c.make(file);
    if (HasFatalFailure()) return;
    // Must be read before Initialize, which moves the file away.
    const std::string original = Bytes(file);

    engine::LogCapture capture;
    ASSERT_TRUE(AnalyticsService::Initialize(dir));
    AnalyticsService::LogEvent("after");
    EXPECT_EQ(Names(*AnalyticsService::Log()), std::vector<std::string>{"after"});
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      // SQLite's -wal and -shm side files can share the prefix, so they are left out and only the
      // database itself is counted.
      if (name.rfind("events.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos)
        aside.push_back(e.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    if (c.intact) {
      EXPECT_TRUE(Bytes(aside[0]) == original) << "the damaged file is kept as it was";
    }

    // One error line, in the settings store's shape: the file, why, where it went.
    std::vector<std::string> errors;
    for (const auto& l : capture.lines())
      if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(capture.texts());
    // rfind with position 0 can match only at the start, so a result of 0 means the line begins
    // with this text.
    EXPECT_EQ(errors[0].rfind("analytics: " + file.string() + " was damaged (", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("); moved it to " + aside[0].string() + " and started an empty event log"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
  }
}

TEST_F(Analytics, AServiceThatCannotStartLogsOneErrorAndTheGameGoesOn) {
  // A plain file where the data folder should be.
  const std::string blocked = dir + "/not-a-folder";
  std::ofstream(blocked) << "x";
  engine::LogCapture capture;
  // No event file can be created beneath a path that is itself a plain file.
  EXPECT_FALSE(AnalyticsService::Initialize(blocked));
  EXPECT_FALSE(AnalyticsService::IsReady());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Error);
  EXPECT_NE(capture.lines()[0].text.find("analytics: the service could not start"), std::string::npos);

  // Without a service the event still appears as a log line, but it is not queued.
  TrackingEvent::LogEventCompleteLevel("2");
  EXPECT_EQ(capture.Count("Tracking: GAME_CompleteLevel_2"), 1);
  EXPECT_EQ(AnalyticsService::PendingCount(), 0u) << "nothing piles up without a service";
}
