// Local notifications: the reminder kept one at a time, its timing, delivery
// while the game runs (banner and log line), the schedule across restarts
// and a schedule in the store that another version or a hand wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "WallClockFixture.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/NotifyManager.h"

using namespace GameCommon::GameNotify;
using namespace std::chrono_literals;
using engine::Prefs;

namespace {

// 2026-12-24 10:00:00 UTC.
const WallClock::time_point kStart = WallClock::from_time_t(1798106400);

// Time stands where a test puts it: a test moves `now` by hand and then runs frames, and the
// delivery checks need both steps, because the schedule is looked at while frames run.
struct NotifyTest : WallClockFixture {
  NotifyTest() : WallClockFixture("notify", kStart) {}
  NotifyManager* AddManager() {
    auto* m = engine::GameObject::Create("NotifyManager")->AddComponent<NotifyManager>();
    world->Frames(1);
    return m;
  }
  /// Quits and starts again on the same data folder, with a fresh manager.
  void Restart() {
    // The old world has to go before the store closes and the new one is built. Assigning over it
    // would build the new world while the old one still exists. The new manager is added last,
    // once the store is open again, so that it starts on the data of the previous run.
    world.reset();
    Prefs::Close();
    world = std::make_unique<engine::TestWorld>();
    // A failed ASSERT leaves this function but not the test that called it. The manager is then
    // not added, and the caller carries on in a test already marked as failed.
    ASSERT_TRUE(Prefs::Open(dir));
    AddManager();
  }
  const std::vector<ScheduledNotification>& Scheduled() { return NotificationSandbox::Get().Scheduled(); }
};

TEST_F(NotifyTest, TwoRequestsLeaveOneDailyReminderWithTheSecondTexts) {
  AddManager();
  GameNotify::RegisterNofity("Korvanta", "first", 24h);
  // The hour between the requests tells the two apart. The expected time is kStart + 25h; a result
  // of kStart + 24h would mean the first reminder's time had been kept, and kStart + 4h would mean
  // the 3h argument had been taken as the delay.
  now += 1h;
  GameNotify::RegisterNofity("Korvanta", "second", 3h);  // the repeat argument is not used
  ASSERT_EQ(Scheduled().size(), 1u);
  const ScheduledNotification& n = Scheduled()[0];
  EXPECT_EQ(n.notification.title, "Korvanta");
  EXPECT_EQ(n.notification.text, "second");
  EXPECT_EQ(n.notification.fireTime, kStart + 1h + 24h) << "one day after the second request";
  EXPECT_EQ(n.notification.repeatInterval, 24h) << "daily whatever the argument";
  EXPECT_EQ(n.channel, "default_channel");
  EXPECT_EQ(n.notification.smallIcon, "main_icon");
  EXPECT_EQ(n.notification.largeIcon, "app_icon_large");
  const NotificationChannel* c = NotificationSandbox::Get().FindChannel("default_channel");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "Default Channel");
  EXPECT_EQ(c->description, "For Generic notifications");
  EXPECT_EQ(c->importance, 3);
}

TEST_F(NotifyTest, DueReminderIsDeliveredOnceAsBannerAndLogLineThenRepeatsDaily) {
  AddManager();
  GameNotify::RegisterNofity("Korvanta", "Play game and collect your reward!", 24h);
  const int id = Scheduled().at(0).id;
  engine::LogCapture log;
  // One second short of the due time, frames must deliver nothing. The next step sets the clock to
  // exactly the due time, so the pair pins the boundary: a reminder is due as soon as the clock
  // equals its fire time.
  now = kStart + 24h - 1s;
  world->Frames(2);
  EXPECT_EQ(log.CountContaining("Notification received"), 0) << "not before it is due";
  EXPECT_EQ(NotificationSandbox::Get().banner(), nullptr);

  now = kStart + 24h;
  // Three frames run at the same clock time, yet one log line is expected. Delivery moves the fire
  // time on to kStart + 48h, so the second and third frames find nothing due.
  world->Frames(3);
  EXPECT_EQ(log.Count("Notification received : " + std::to_string(id) +
                      "\n .Title: Korvanta\n .Body: Play game and collect your reward!\n .Channel: default_channel"),
            1);
  engine::GameObject* banner = NotificationSandbox::Get().banner();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->transform()->Find("Card/Title")->gameObject()->GetComponent<engine::Text>()->text(), "Korvanta");
  ASSERT_EQ(Scheduled().size(), 1u) << "a repeating reminder stays scheduled";
  EXPECT_EQ(Scheduled()[0].notification.fireTime, kStart + 48h);

  world->Seconds(NotificationSandbox::kBannerSeconds + 0.1);
  EXPECT_EQ(NotificationSandbox::Get().banner(), nullptr) << "the banner goes by itself";

  // Three days nobody looked: one delivery, then the next time after now.
  log.Clear();
  // The clock now stands at kStart + 101h, with the reminder due since 48h. The times 48h, 72h and
  // 96h have all passed, but they give one delivery together, and the next fire time is the first
  // daily step after now, 120h.
  now = kStart + 24h * 4 + 5h;
  world->Frames(2);
  EXPECT_EQ(log.CountContaining("Notification received"), 1);
  EXPECT_EQ(Scheduled().at(0).notification.fireTime, kStart + 24h * 5);
}

TEST_F(NotifyTest, CancelAllLeavesNothingToDeliver) {
  AddManager();
  GameNotify::RegisterNofity("Korvanta", "x", 24h);
  NotificationSandbox::Get().CancelAllScheduledNotifications();
  EXPECT_TRUE(Scheduled().empty());
  engine::LogCapture log;
  now = kStart + 24h * 2;
  world->Frames(2);
  EXPECT_EQ(log.CountContaining("Notification received"), 0);
  // An empty list in memory proves little about the stored one. Starting again reads the schedule
  // from the data folder, so a cancel that had not been written there would bring the reminder
  // back here.
  Restart();
  EXPECT_TRUE(Scheduled().empty()) << "the cancel is kept in the store";
}

TEST_F(NotifyTest, ScheduleSurvivesARestartAndIsDeliveredAfterIt) {
  AddManager();
  GameNotify::RegisterNofity("Korvanta", "kept", 24h);
  Restart();
  ASSERT_EQ(Scheduled().size(), 1u);
  EXPECT_EQ(Scheduled()[0].notification.text, "kept");
  EXPECT_EQ(Scheduled()[0].notification.fireTime, kStart + 24h);
  engine::LogCapture log;
  // The reminder fell due at kStart + 24h, an hour before this clock time. The restarted game
  // still has to deliver it late, with the text that was stored before the restart.
  now = kStart + 25h;
  world->Frames(2);
  EXPECT_EQ(log.CountContaining("\n .Body: kept"), 1);
  GameNotify::RegisterNofity("Korvanta", "new", 24h);
  // The reminder from before the restart has used up an id. A counter that began again at 1 in the
  // new run would give the new reminder 1 and fail here.
  EXPECT_GT(Scheduled().at(0).id, 1) << "ids are not reused after a restart";
}

TEST_F(NotifyTest, ASecondCopyRemovesItselfAndEachDeliveryIsLoggedOnce) {
  NotifyManager* first = AddManager();
  engine::GameObject* copyObject = engine::GameObject::Create("NotifyManager");
  copyObject->AddComponent<NotifyManager>();
  // The Ref turns false once its object is destroyed, so the test can ask about the copy after it
  // has gone. The plain pointer could not be used for that.
  engine::Ref<engine::GameObject> copy(copyObject);
  world->Frames(2);
  EXPECT_FALSE(copy) << "removed at the end of its first frame";
  EXPECT_EQ(NotifyManager::instance.get(), first);
  GameNotify::RegisterNofity("Korvanta", "once", 24h);
  engine::LogCapture log;
  // Both managers existed for a while. If the removed copy were still listening for deliveries, or
  // had taken over `instance`, the reminder would be logged twice or the check on `first` above
  // would fail.
  now = kStart + 24h;
  world->Frames(2);
  EXPECT_EQ(log.CountContaining("Notification received"), 1);
}

TEST_F(NotifyTest, WithoutAManagerARequestSchedulesNothing) {
  engine::LogCapture log;
  GameNotify::RegisterNofity("Korvanta", "x", 24h);
  EXPECT_EQ(log.Count("Notification not scheduled: no notification manager is running"), 1);
  EXPECT_TRUE(Scheduled().empty());
}

TEST_F(NotifyTest, TestReminderCountsOnlyThePartBelowADay) {
  NotifyManager* m = AddManager();
  // 26h 30min is one whole day and 2h 30min. The whole day is dropped from the first fire time,
  // which becomes kStart + 2h 30min, while the repeat interval keeps the full 26h 30min.
  m->SendNotiRewardAndroidDailyTest("T", "C", 26h + 30min);
  ASSERT_EQ(Scheduled().size(), 1u);
  EXPECT_EQ(Scheduled()[0].notification.fireTime, kStart + 2h + 30min);
  EXPECT_EQ(Scheduled()[0].notification.repeatInterval, 26h + 30min);
}

TEST_F(NotifyTest, OneDayIsTheSameLocalClockTimeAcrossADaylightSavingChange) {
  if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no time zone data";
  setenv("TZ", "Europe/Berlin", 1);
  // The C library need not look at a changed TZ until tzset() is called, so the local time
  // conversion below depends on this call.
  tzset();
  // 2026-03-28 12:00 CET; clocks go forward that night.
  const WallClock::time_point before = WallClock::from_time_t(1774695600);
  // Noon CET on the 28th is 11:00 UTC and noon CEST on the 29th is 10:00 UTC, which makes 23
  // hours. Adding a fixed 24h would move the reminder to 13:00 on the local clock.
  EXPECT_EQ(NotifyManager::OneLocalDayAfter(before) - before, 23h);
}

TEST_F(NotifyTest, PausingReplacesAScheduledNotificationOfTheManagersIdAndCancelsADeliveredOne) {
  NotifyManager* m = AddManager();
  GameNotify::RegisterNofity("Korvanta", "daily", 24h);
  m->OnApplicationPause(true);
  EXPECT_EQ(Scheduled().at(0).notification.text, "daily") << "identifier 0 names no notification";

  // Taking over the daily reminder's id makes the pause act on it. The pause notice then replaces
  // the entry under the same id, so the list stays at one, and it is due at once. The next frame
  // delivers it, and resuming cancels it, after which the id's status is Unknown.
  m->identifier = Scheduled()[0].id;
  m->OnApplicationPause(true);
  ASSERT_EQ(Scheduled().size(), 1u);
  EXPECT_EQ(Scheduled()[0].notification.title, "Reminder Notification!");
  EXPECT_EQ(Scheduled()[0].notification.text, "You've paused the game!");
  EXPECT_EQ(Scheduled()[0].notification.fireTime, now);
  world->Frames(1);
  EXPECT_EQ(NotificationSandbox::Get().CheckScheduledNotificationStatus(m->identifier), NotificationStatus::Delivered);
  m->OnApplicationPause(false);
  EXPECT_EQ(NotificationSandbox::Get().CheckScheduledNotificationStatus(m->identifier), NotificationStatus::Unknown);
}

TEST_F(NotifyTest, TappingTheBannerOpensTheAppWithTheNotification) {
  AddManager();
  GameNotify::RegisterNofity("Korvanta", "tap me", 24h);
  now = kStart + 24h;
  world->Frames(1);
  ASSERT_NE(NotificationSandbox::Get().banner(), nullptr);
  NotificationSandbox::Get().banner()->transform()->Find("Card")->gameObject()->GetComponent<engine::Button>()->Press();
  world->Frames(1);
  EXPECT_EQ(NotificationSandbox::Get().banner(), nullptr);
  ASSERT_TRUE(NotificationSandbox::Get().GetLastNotificationIntent());
  EXPECT_EQ(NotificationSandbox::Get().GetLastNotificationIntent()->notification.text, "tap me");
  // Capturing starts after the tap, so the one line counted below comes from the second manager
  // alone. The opening notification is still remembered at that point, and the copy reports it
  // before removing itself.
  engine::LogCapture log;
  AddManager();  // a copy registers once more before it goes, as a later scene's would
  EXPECT_EQ(log.Count("App was opened with notification!"), 1);
}

TEST_F(NotifyTest, AStoredScheduleOfTheWrongShapeReadsAsNone) {
  const std::string good =
      R"({"id":4,"channel":"default_channel","title":"t","text":"ok","smallIcon":"","largeIcon":"","fireTime":1,"repeat":0})";
  struct Case {
    const char* why;
    std::string stored;
    size_t kept;
  } cases[] = {
      {"not JSON", "{nope", 0},
      {"an array where the object stands", "[1,2]", 0},
      {"entries not a list", R"({"scheduled":{"id":1}})", 0},
      {"an id written as text",
       R"({"scheduled":[{"id":"4","channel":"c","title":"t","text":"x","fireTime":1,"repeat":0}]})", 0},
      {"a negative repeat", R"({"scheduled":[{"id":4,"channel":"c","title":"t","text":"x","fireTime":1,"repeat":-5}]})",
       0},
      {"one bad entry beside a good one", R"({"scheduled":[7,)" + good + "]}", 1},
  };
  // No frame runs between building the new world and counting, so a delivery cannot change the
  // list first. Broken JSON or a wrong outer shape empties the whole schedule, while a bad entry
  // such as the 7 in the last case is dropped alone and its good neighbour stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Prefs::SetString(NotificationSandbox::kStoreKey, c.stored);
    world = std::make_unique<engine::TestWorld>();
    EXPECT_EQ(Scheduled().size(), c.kept);
  }
  Prefs::SetInt(NotificationSandbox::kStoreKey, 12);  // a value of another type
  world = std::make_unique<engine::TestWorld>();
  EXPECT_TRUE(Scheduled().empty());
  AddManager();
  GameNotify::RegisterNofity("Korvanta", "fresh", 24h);
  EXPECT_EQ(Scheduled().size(), 1u) << "and the next request writes a good one";
}

}  // namespace
