// A fresh engine and settings folder per test, local time pinned to UTC and
// the notification service on a clock the test moves: what the reminder and
// calendar tests share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/TestWorld.h"
#include "engine/prefs/Prefs.h"
#include "services/NotifyManager.h"

struct WallClockFixture : ::testing::Test {
  using WallClock = std::chrono::system_clock;

  std::string dir, oldTz;
  std::unique_ptr<engine::TestWorld> world;
  WallClock::time_point now;

  explicit WallClockFixture(const char* folder, WallClock::time_point start) : now(start), folder_(folder) {}

  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldTz = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    dir = std::string(KORVANTA_TEST_TMP) + "/" + folder_ + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    GameCommon::GameNotify::NotificationSandbox::SetClock([this] { return now; });
    world = std::make_unique<engine::TestWorld>();
    ASSERT_TRUE(engine::Prefs::Open(dir));
  }
  void TearDown() override {
    world.reset();
    engine::Prefs::Close();
    GameCommon::GameNotify::NotificationSandbox::SetClock(nullptr);
    if (oldTz.empty())
      unsetenv("TZ");
    else
      setenv("TZ", oldTz.c_str(), 1);
    tzset();
  }

 private:
  const char* folder_;
};
