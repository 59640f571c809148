// The analytics service over its event log: the cap, a busy file, a damaged
// file, a folder it cannot use.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "AnalyticsTestDir.h"
#include "engine/core/Log.h"
#include "services/TrackingEvent.h"

namespace fs = std::filesystem;
using namespace analytics_test;

// Exercises the process-wide analytics service against real database files in a folder of its own
// per test. Events go in through LogEvent and are read back from the log in stored order, or
// counted as pending while they cannot be written. Initialize may be called again on the same
// folder to stand for a later run, and the fixture shuts the service down afterwards.
TEST_F(Analytics, TheLogKeepsOnlyTheNewestEventsPastItsCap) {
  ASSERT_TRUE(AnalyticsService::Initialize(dir, {.maxEvents = 50}));
  // 120 events under a cap of 50 drop the first 70, so e70 to e119 remain.
  for (int i = 0; i < 120; ++i) AnalyticsService::LogEvent("e" + std::to_string(i));
  EventLog* log = AnalyticsService::Log();
  ASSERT_NE(log, nullptr);
  const auto names = Names(*log);
  ASSERT_EQ(names.size(), 50u);
  EXPECT_EQ(names.front(), "e70") << "the oldest are dropped";
  EXPECT_EQ(names.back(), "e119");

  // A later run with a smaller cap trims the file it finds at its first write.
  ASSERT_TRUE(AnalyticsService::Initialize(dir, {.maxEvents = 10}));
  // The file holds e70 to e119 at this point. The new event is written first and counts towards
  // the cap of 10, which leaves room for nine old ones, e111 to e119.
  AnalyticsService::LogEvent("next run");
  const auto trimmed = Names(*AnalyticsService::Log());
  ASSERT_EQ(trimmed.size(), 10u);
  EXPECT_EQ(trimmed.front(), "e111");
  EXPECT_EQ(trimmed.back(), "next run");
}

TEST_F(Analytics, EventsWaitWhileAnotherConnectionHoldsTheFileAndKeepTheirOrder) {
  ASSERT_TRUE(AnalyticsService::Initialize(dir, {.busyTimeoutMs = 1}));
  AnalyticsService::LogEvent("first");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((fs::path(dir) / EventLog::kFileName).c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first
  // statement, and the service could still write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto start = std::chrono::steady_clock::now();
  AnalyticsService::LogEvent("second");
  AnalyticsService::LogEvent("third");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(AnalyticsService::PendingCount(), 2u);
  EXPECT_LT(waited, std::chrono::milliseconds(500)) << "a busy log must not hold the frame";

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The lock is already gone, but the service is still holding off after the busy result, so this
  // event joins the two in the queue.
  AnalyticsService::LogEvent("fourth");
  EXPECT_EQ(AnalyticsService::PendingCount(), 3u) << "no new try within a second of a busy file";
  // Flush does not wait for the hold-off to pass. It writes the queue from the front, which keeps
  // "second" ahead of "fourth".
  EXPECT_TRUE(AnalyticsService::Flush());
  EXPECT_EQ(Names(*AnalyticsService::Log()), (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

TEST_F(Analytics, ADamagedLogIsMovedAsideAndAFreshOneStarted) {
  {
    std::ofstream junk(fs::path(dir) / EventLog::kFileName, std::ios::binary);
    // These bytes lack the header of a SQLite database, so the file cannot be used as one. The
    // size is what identifies it again below.
    junk << std::string(8192, 'x');
  }
  engine::LogCapture capture;
  ASSERT_TRUE(AnalyticsService::Initialize(dir));
  AnalyticsService::LogEvent("after");
  EXPECT_EQ(Names(*AnalyticsService::Log()), std::vector<std::string>{"after"});
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("events.db.damaged-", 0) == 0 && fs::file_size(e.path()) == 8192) ++aside;
  EXPECT_EQ(aside, 1) << "the damaged file is kept as it was";
}

TEST_F(Analytics, AServiceThatCannotStartLogsOneErrorAndTheGameGoesOn) {
  // A plain file where the data folder should be.
  const std::string blocked = dir + "/not-a-folder";
  // A file already has this name, so no folder can be created there and the service has nowhere to
  // put its log.
  std::ofstream(blocked) << "x";
  engine::LogCapture capture;
  EXPECT_FALSE(AnalyticsService::Initialize(blocked));
  EXPECT_FALSE(AnalyticsService::IsReady());
  // Checked before the tracking call below, which logs a line of its own.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Error);
  EXPECT_NE(capture.lines()[0].text.find("analytics: the service could not start"), std::string::npos);

  // Tracking still writes its line to the game log, and the event is dropped instead of queued for
  // a service that is not running.
  TrackingEvent::LogEventCompleteLevel("2");
  EXPECT_EQ(capture.Count("Tracking: GAME_CompleteLevel_2"), 1);
  EXPECT_EQ(AnalyticsService::PendingCount(), 0u) << "nothing piles up without a service";
}
