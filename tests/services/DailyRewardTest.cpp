// The daily-reward calendar: which day can be claimed when (local dates on an
// injected clock, also set backwards), the claim state in the store, and the
// window's screen flow: payment, reminder, popup and the ways back home.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../KillAtWrite.h"
#include "LocalHttpServer.h"
#include "WallClockFixture.h"
#include "content/Content.h"
#include "content/DailyRewardWindow.h"
#include "content/MoreGames.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/net/WebClient.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "services/DailyReward.h"
#include "services/DailyRewardsWindow.h"
#include "services/GetAppData.h"
#include "services/NotifyManager.h"
#include "ui/Screens.h"

using namespace std::chrono_literals;
using engine::Prefs;
using GameCommon::GameNotify::NotificationSandbox;
using GameCommon::GameNotify::NotifyManager;
using WallClock = std::chrono::system_clock;

namespace {

// 2026-12-24 10:00:00 UTC, a Thursday.
const WallClock::time_point kDay0 = WallClock::from_time_t(1798106400);
// The shipped calendar's amounts.
const int kAmounts[] = {100, 150, 200, 250, 300, 400, 500};

// Puts the calendar on the fixture's settable time: the clock lambda reads `now` on each call, so
// a test moves through days by assigning to it, without waiting. Local midnight falls 14 hours
// after kDay0, on which the expected times left are based.
struct DailyRewardTest : WallClockFixture {
  DailyRewardTest() : WallClockFixture("daily", kDay0) {}

  void SetUp() override {
    WallClockFixture::SetUp();
    DailyRewards::SetClock([this] { return now; });
  }
  // The clock is process-wide and its lambda holds this fixture's pointer, so it has to be dropped
  // before the fixture is destroyed.
  void TearDown() override {
    WallClockFixture::TearDown();
    DailyRewards::SetClock(nullptr);
  }
  // Stands for quitting and starting again. The objects go before the store closes, and the same
  // folder is reopened, so stored claims survive while pointers into the old world do not. `now`
  // is left as it was.
  void Restart() {
    world.reset();
    Prefs::Close();
    world = std::make_unique<engine::TestWorld>();
    ASSERT_TRUE(Prefs::Open(dir));
  }
  /// A calendar alone on an object, initialised.
  DailyRewards* Calendar() {
    auto* c = engine::GameObject::Create("Calendar")->AddComponent<DailyRewards>();
    // The calendar loads its asset and claim state during this frame; before it there is nothing
    // to ask.
    world->Frames(1);
    return c;
  }
};

// The screen manager with a home screen, the calendar's window, the
// notification manager and (when given addresses) the more-games screens,
// as the start scene has them.
struct Screens {
  // These point to objects owned by the world, so a Screens must not be used after Restart.
  UIManager* ui = nullptr;
  HomePanel* home = nullptr;
  DailyRewardsWindow* window = nullptr;
  DailyRewards* calendar = nullptr;
  content::MoreGamesScreens moreGames;

  // Builds the parts in the order they depend on each other, then opens the window. Whatever the
  // window should find, such as the stored claim, the coins or the clock, must be set before this
  // runs.
  Screens(engine::TestWorld& world, bool keepOpen = false, const std::string& dataName = "DailyRewards",
          const MoreGamesData* web = nullptr) {
    engine::GameObject::Create("NotifyManager")->AddComponent<NotifyManager>();
    engine::GameObject* root = engine::UiFactory::CreateCanvas("UICanvas", 10)->gameObject();
    home = engine::UiFactory::CreateObject("HomePanel", root)->AddComponent<HomePanel>();
    if (web) moreGames = content::BuildMoreGames(root, web);
    window = content::BuildDailyReward(root);
    calendar = window->dailyRewards.get();
    // Set before the first frame, in which the calendar loads the asset named by dataName.
    calendar->keepOpen = keepOpen;
    calendar->dataName = dataName;
    // AddComponentWith fills in the links before the manager starts. Without web addresses
    // moreAppFull and getAppData stay null, and there is no promotion to show.
    ui = root->AddComponentWith<UIManager>([&](UIManager& u) {
      u.homePanel = home;
      u.dailyReward = window->gameObject();
      u.moreAppFull = moreGames.full;
      u.getAppData = moreGames.loader;
    });
    ui->HostDailyRewards(*window);
    world.Frames(1);
    // The connectivity check and the catalogue come in before the window opens.
    for (auto t0 = std::chrono::steady_clock::now(); web && std::chrono::steady_clock::now() - t0 < 10s;) {
      // Leaves once the loader is idle and no request is pending, so haveInternet is settled. The
      // loop gives up after 10 seconds, and without web addresses it does not run at all.
      if (!moreGames.loader->busy() && engine::WebClient::Instance().pending() == 0) break;
      world.Frames(1);
      std::this_thread::yield();
    }
    // What the game flow does once the game scene is up.
    window->gameObject()->SetActive(true);
    world.Frames(1);
  }
  bool homeUp() const { return home->gameObject()->activeSelf(); }
  bool popupUp() const { return window->panelReward->activeSelf(); }
  // Also false when the more-games screens were not built.
  bool promotionUp() const { return moreGames.full && moreGames.full->gameObject()->activeSelf(); }
};

// Walks one calendar through a list of times. The steps build on each other: each claim changes
// what the later ones expect, so they cannot be reordered.
TEST_F(DailyRewardTest, DaysFollowLocalDatesAndAClockSetBackNeitherPaysTwiceNorLosesADay) {
  DailyRewards* c = Calendar();
  ASSERT_TRUE(c->initialized());
  ASSERT_EQ(c->days(), 7);
  struct Step {
    const char* why;
    WallClock::time_point at;
    // The day on offer, counted from 1, or 0 when there is nothing to claim.
    int available;
    bool claim;
    // Time to the next local midnight that brings a reward, and zero while one is on offer. With
    // the clock at 22 December 10:00 after a claim on the 24th, day 2 comes at midnight starting
    // the 25th: 48 + 14 hours.
    WallClock::duration timeLeft;
  } steps[] = {
      {"a first launch offers day 1", kDay0, 1, true, 0s},
      {"the same day offers nothing more", kDay0 + 13h + 59min, 0, false, 1min},
      {"the next day from local midnight on", kDay0 + 14h, 2, false, 0s},
      {"clock set back before the claim", kDay0 - 48h, 0, false, 48h + 14h},
      {"clock back on the claim's day: still nothing", kDay0 + 1h, 0, false, 13h},
      {"the next day again: day 2 was kept", kDay0 + 15h, 2, true, 0s},
      {"a missed day does not reset the cycle", kDay0 + 24h * 3, 3, true, 0s},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    now = s.at;
    EXPECT_EQ(c->availableReward(), s.available);
    EXPECT_EQ(c->TimeUntilNextReward(), s.timeLeft);
    if (s.claim) {
      EXPECT_TRUE(c->ClaimPrize());
    }
  }
  // The last step claimed day 3 on 27 December, so days 4 to 7 fall on the 28th to the 31st. The
  // next offer comes on 1 January, so the cycle also has to cope with a change of year.
  for (int day = 4; day <= 7; ++day) {
    now += 24h;
    EXPECT_TRUE(c->ClaimPrize());
    EXPECT_EQ(c->lastReward(), day);
  }
  now += 24h;
  EXPECT_EQ(c->availableReward(), 1) << "after the last day the cycle starts again";
}

TEST_F(DailyRewardTest, AClaimIsStoredInOneValueAndRaisesTheDayOnce) {
  DailyRewards* c = Calendar();
  std::vector<int> raised;
  c->onClaimPrize.Add([&](int d) { raised.push_back(d); });
  EXPECT_TRUE(c->ClaimPrize());
  // The refused claim must not raise the event either; the list below still holds a single 1.
  EXPECT_FALSE(c->ClaimPrize()) << "nothing left to claim today";
  EXPECT_EQ(raised, std::vector<int>{1});
  // The day and the local date share one value, so a kill cannot store one without the other.
  EXPECT_EQ(Prefs::GetString(DailyRewards::kClaimKey), "1,2026-12-24");
  Restart();
  // The old pointer died with the old world, and the new calendar has to get its state from the
  // store.
  c = Calendar();
  EXPECT_EQ(c->availableReward(), 0) << "the claim is kept across a restart";
  EXPECT_EQ(c->lastReward(), 1);
}

TEST_F(DailyRewardTest, AClaimStateOfTheWrongShapeReadsAsNeverClaimed) {
  // In turn: empty, no date, a day that is no number, day 0, an impossible date, another date
  // order, and a field too many. A loose reader that accepted the 3 would offer day 4, so
  // expecting day 1 exposes it.
  const char* values[] = {"", "1", "x,2026-12-24", "0,2026-12-24", "3,2026-13-45", "3,24.12.2026", "3,2026-12-24,9"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    Prefs::SetString(DailyRewards::kClaimKey, v);
    // A new calendar for each value, because the claim state is read when the calendar starts.
    DailyRewards* c = Calendar();
    EXPECT_EQ(c->availableReward(), 1);
  }
  Prefs::SetInt(DailyRewards::kClaimKey, 5);  // another type under the key
  EXPECT_EQ(Calendar()->availableReward(), 1);
}

TEST_F(DailyRewardTest, ClaimPaysTheDaysAmountOnceShowsThePopupAndSchedulesTheReminder) {
  // Yesterday's date makes the next day due. It has to be stored before Screens, whose constructor
  // opens the window.
  Prefs::SetString(DailyRewards::kClaimKey, "3,2026-12-23");  // day 4 is due today
  // With an argument TotalCoins sets the total, without one it reads it.
  DataCache::TotalCoins(1000);
  Screens s(*world);
  ASSERT_TRUE(s.window->shown());
  EXPECT_FALSE(s.homeUp()) << "the home screen waits for the window";
  EXPECT_TRUE(s.window->readyToClaim);
  EXPECT_EQ(s.window->textTimeLeft->text(), "Claim your reward!");

  s.window->buttonClaim->Press();
  // The amounts are indexed from 0, so day 4 is kAmounts[3]: 1000 + 250 = 1250.
  EXPECT_EQ(DataCache::TotalCoins(), 1000 + kAmounts[3]);
  EXPECT_EQ(s.window->dayInCurReward, 4);
  EXPECT_FALSE(s.window->readyToClaim);
  ASSERT_TRUE(s.popupUp());
  EXPECT_EQ(s.window->textReward->text(), "You got 250 coins!");
  s.window->buttonClaim->Press();
  EXPECT_EQ(DataCache::TotalCoins(), 1000 + kAmounts[3]) << "one claim, one payment";

  const auto& scheduled = NotificationSandbox::Get().Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].notification.title, "Korvanta");
  // The reminder comes a full day after the claim, at 10:00 tomorrow, while the countdown below
  // runs to midnight, 14 hours away.
  EXPECT_EQ(scheduled[0].notification.fireTime, now + 24h);
  // The countdown text is refreshed as frames run, not by the press itself.
  world->Frames(2);
  EXPECT_EQ(s.window->textTimeLeft->text(), "Next reward in 14:00:00");
}

// A kill at any moment of a claim leaves the day unclaimed and unpaid, or
// claimed, paid and reminded: never claimed without the coins.
TEST_F(DailyRewardTest, AClaimIsSavedWholeOrNotAtAll) {
  Prefs::SetString(DailyRewards::kClaimKey, "3,2026-12-23");
  DataCache::TotalCoins(1000);
  // Built outside the lambda, so that the only writes interrupted are those of the claim.
  Screens s(*world);
  ASSERT_TRUE(s.window->readyToClaim);
  const kill_test::Outcome o = kill_test::KillAtEveryWrite(dir, [&] { s.window->buttonClaim->Press(); });
  kill_test::ExpectAllOrNothing(o);
  // The coins and the claim are checked together, as they have to reach the store as one: 1250
  // coins with day 4 marked as claimed today.
  EXPECT_EQ(o.after.at("TOTALCOINS"), "int " + std::to_string(1000 + kAmounts[3]));
  EXPECT_EQ(o.after.at(DailyRewards::kClaimKey), "string '4,2026-12-24'");
}

TEST_F(DailyRewardTest, ClaimsOnTwoDaysLeaveOneReminderDueADayAfterTheSecond) {
  {
    // Claims day 1, which schedules a reminder for kDay0 + 24h. The block ends before Restart, so
    // no pointer to the old screens is left in use.
    Screens s(*world);
    s.window->buttonClaim->Press();
  }
  Restart();
  now += 24h;
  Screens s(*world);
  s.window->buttonClaim->Press();
  EXPECT_EQ(s.window->dayInCurReward, 2);
  const auto& scheduled = NotificationSandbox::Get().Scheduled();
  // The reminder from day 1 must not remain beside the new one, which is due at kDay0 + 48h.
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].notification.fireTime, now + 24h);
}

TEST_F(DailyRewardTest, WithoutARewardTheWindowStaysDownAndHomeIsUp) {
  // Today's date means the reward was already taken. Screens still activates the window's object,
  // so it is the window that has to decline to show.
  Prefs::SetString(DailyRewards::kClaimKey, "1,2026-12-24");
  Screens s(*world);
  EXPECT_FALSE(s.window->shown());
  EXPECT_FALSE(s.window->camReward->gameObject()->activeSelf());
  EXPECT_TRUE(s.homeUp());
}

TEST_F(DailyRewardTest, ACalendarThatFailsToLoadChangesNothing) {
  engine::LogCapture log;
  // No asset has this name, so the calendar stays uninitialised, offers day 0 and refuses the
  // claim.
  Screens s(*world, false, "NoSuchCalendar");
  EXPECT_FALSE(s.calendar->initialized());
  EXPECT_FALSE(s.window->shown());
  EXPECT_TRUE(s.homeUp()) << "on error the window leaves the home screen alone";
  EXPECT_EQ(s.calendar->availableReward(), 0);
  EXPECT_FALSE(s.calendar->ClaimPrize());
}

// The ways out of the window: home at once after an odd day; after an even
// day, or without a claim, the promotion of another game first when online.
TEST_F(DailyRewardTest, ClosingGoesHomeAfterAnOddDayAndThroughThePromotionOtherwiseWhenOnline) {
  nettest::LocalHttpServer server;
  // An empty 204 reply is what the connectivity check takes as being online.
  server.Route("/generate_204", {204, "text/plain", "", ""});
  const nlohmann::json other = {{"name", "Other"},
                                {"description", "Another game"},
                                {"link_download", "https://store.example/other"},
                                {"image", server.Url("/logo.png")},
                                {"image_cover", server.Url("/cover.png")},
                                {"star", 4.5}};
  server.Route("/catalogue.json", {200, "application/json", "", nlohmann::json{{"data", {other}}}.dump()});
  server.Route("/logo.png", {200, "image/png", "", nettest::MakePng(200, 200)});
  server.Route("/cover.png", {200, "image/png", "", nettest::MakePng(320, 156)});
  MoreGamesData online;
  online.urlAndroid = server.Url("/catalogue.json");
  online.urlCheckInternet = server.Url("/generate_204");
  online.connectTimeout = 2.0f;
  online.timeout = 5.0f;
  // Differs from online only in the check address. The catalogue is still served, so it is the
  // failed check that rules out the promotion.
  MoreGamesData offline = online;
  offline.urlCheckInternet = "http://127.0.0.1:1/generate_204";  // nothing listens there

  struct Case {
    const char* why;
    // Dates of 23 December are yesterday, so "1,..." puts day 2 on offer; an empty value puts day
    // 1 on offer.
    const char* stored;  // claim state before the window opens
    bool claim, isOnline, promotion;
    // The day claimed in this window, or 0 when it was closed without a claim.
    int day;
  } cases[] = {
      {"day 1 claimed", "", true, true, false, 1},
      {"day 2 claimed", "1,2026-12-23", true, true, true, 2},
      {"day 3 claimed", "2,2026-12-23", true, true, false, 3},
      {"closed without a claim", "", false, true, true, 0},
      {"day 2 claimed, offline", "1,2026-12-23", true, false, false, 2},
      {"closed without a claim, offline", "", false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Restart();
    Prefs::SetString(DailyRewards::kClaimKey, c.stored);
    Screens s(*world, false, "DailyRewards", c.isOnline ? &online : &offline);
    // Confirms that the wait in Screens brought in the right state; otherwise the promotion checks
    // below would prove nothing.
    ASSERT_EQ(s.moreGames.loader->haveInternet, c.isOnline);
    ASSERT_TRUE(s.window->shown());
    if (c.claim) {
      s.window->buttonClaim->Press();
      // After a claim, closing the popup also closes the window, as the checks below show.
      s.window->buttonCloseReward->Press();
      EXPECT_FALSE(s.popupUp());
    } else {
      s.window->buttonCloseWindow->Press();
    }
    EXPECT_EQ(s.window->dayInCurReward, c.day);
    EXPECT_FALSE(s.window->shown());
    EXPECT_FALSE(s.window->camReward->gameObject()->activeSelf());
    EXPECT_EQ(s.promotionUp(), c.promotion);
    // Exactly one of home and promotion is up, so the player is left neither with an empty screen
    // nor with two at once.
    EXPECT_EQ(s.homeUp(), !c.promotion) << "home waits for the promotion";
    if (c.promotion) {
      world->Frames(1);
      s.moreGames.full->btnClose->Press();
      EXPECT_TRUE(s.homeUp()) << "and comes when it closes";
    }
  }

  // A run nobody watches goes straight home: no promotion, no new check.
  Restart();
  // The last case left an empty claim, so day 1 is on offer and the game is online. Closing by
  // button would bring up the promotion here, so its absence is due to PressThrough.
  Screens s(*world, false, "DailyRewards", &online);
  // Read after Screens has made its own check, so that a rise in the count could only come from
  // what follows.
  const int checks = server.Hits("/generate_204"), coins = DataCache::TotalCoins();
  EXPECT_TRUE(s.window->PressThrough());
  EXPECT_FALSE(s.window->shown());
  EXPECT_FALSE(s.promotionUp());
  EXPECT_TRUE(s.homeUp());
  EXPECT_FALSE(s.window->PressThrough()) << "nothing left up";
  // Gives a request started by mistake time to go out before the hits are compared.
  world->Frames(2);
  EXPECT_EQ(server.Hits("/generate_204"), checks);
  EXPECT_EQ(DataCache::TotalCoins(), coins) << "nothing claimed";
}

TEST_F(DailyRewardTest, KeepOpenLeavesTheWindowUpAfterThePopupWithHomeShownToo) {
  Screens s(*world, true);
  s.window->buttonClaim->Press();
  s.window->buttonCloseReward->Press();
  EXPECT_TRUE(s.window->shown());
  EXPECT_TRUE(s.window->camReward->gameObject()->activeSelf());
  EXPECT_TRUE(s.homeUp());
  // The claim is stored and the clock has not moved, so the second window opens with nothing on
  // offer. Its claim button stays visible but cannot be pressed, and home waits behind the window.
  Restart();
  Screens again(*world, true);
  EXPECT_TRUE(again.window->shown()) << "kept open with nothing to claim";
  EXPECT_FALSE(again.homeUp());
  EXPECT_TRUE(again.window->buttonClaim->gameObject()->activeSelf());
  EXPECT_FALSE(again.window->buttonClaim->interactable());
}

TEST_F(DailyRewardTest, TheScreenManagerPaysOnlyWhileEnabled) {
  Screens s(*world);
  DataCache::TotalCoins(0);
  // The calendar still takes this claim, but a disabled manager adds no coins for it.
  s.ui->enabled(false);
  s.window->buttonClaim->Press();
  EXPECT_EQ(DataCache::TotalCoins(), 0);
  s.ui->enabled(true);
  // Called directly, past the calendar, so any day can be tried. Day 7 pays kAmounts[6] = 500.
  s.ui->OnClaimPrizeDailyRewards(7);
  EXPECT_EQ(DataCache::TotalCoins(), kAmounts[6]);
  s.ui->OnClaimPrizeDailyRewards(8);
  EXPECT_EQ(DataCache::TotalCoins(), kAmounts[6]) << "no such day, nothing paid";
}

// Calendars of our own in a scratch asset folder.
struct OwnCalendar {
  // Initialised before the constructor body runs, so it holds the real root and not the scratch
  // one.
  std::string oldRoot = engine::Assets::Root();
  explicit OwnCalendar(const std::string& dir) {
    std::filesystem::create_directories(dir + "/assets");
    engine::Assets::SetRoot(dir + "/assets");
  }
  // The asset root is process-wide. Restoring it here also covers a test that leaves early through
  // a failed ASSERT.
  ~OwnCalendar() { engine::Assets::SetRoot(oldRoot); }
  // Replaces a file of the same name. The folder must already exist, since the stream does not
  // create it.
  static void Write(const std::string& dir, const std::string& name, const std::string& text) {
    std::ofstream(dir + "/assets/" + name + ".json") << text;
  }
};

// Builds a calendar of equal days. Days(2, 0) gives two entries of 0 gems separated by a comma,
// and Days(0, 5) gives an empty list, which is valid JSON but no valid calendar.
std::string Days(int count, int amount) {
  std::string list;
  for (int i = 0; i < count; ++i)
    list += (i ? "," : "") + std::string(R"({"reward":)") + std::to_string(amount) +
            R"(,"unit":"gems","sprite":"icon_star"})";
  return R"({"rewards":[)" + list + "]}";
}

// Writes each text under the same name and has a new calendar load it. A bad one must stay
// uninitialised and name the faulty field in one log line.
TEST_F(DailyRewardTest, ACalendarAssetIsCheckedAndABadOneIsNamedInTheLog) {
  OwnCalendar own(dir);
  struct Case {
    const char* why;
    std::string text;
    const char* logged;  // part of the error line; empty when it loads
  } cases[] = {
      {"one day is a calendar", Days(1, 5), ""},
      {"no day", Days(0, 5), "field 'rewards': needs at least one day"},
      {"more days than a month", Days(32, 5), "rewards"},
      {"a negative amount", Days(7, -1), "rewards[0].reward"},
      {"an amount as text", R"({"rewards":[{"reward":"100","unit":"coins","sprite":"icon_coin"}]})",
       "rewards[0].reward"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    OwnCalendar::Write(dir, "Calendar", c.text);
    // A capture for each case, so that a count of 1 cannot include an earlier case's error.
    engine::LogCapture log;
    // The name has to be in place before the component starts, or it would load the shipped
    // calendar.
    auto* cal = engine::GameObject::Create("Calendar")->AddComponentWith<DailyRewards>([](DailyRewards& d) {
      d.dataName = "Calendar";
    });
    world->Frames(1);
    EXPECT_EQ(cal->initialized(), std::string(c.logged).empty());
    if (*c.logged) {
      EXPECT_EQ(log.CountContaining(c.logged), 1);
    }
  }
}

TEST_F(DailyRewardTest, APopupWithoutAnAmountNamesOnlyTheUnit) {
  OwnCalendar own(dir);
  // An amount of 0 is allowed, unlike the negative one above. The popup then leaves the number out
  // and the total stays at 10.
  OwnCalendar::Write(dir, "Calendar", Days(2, 0));
  DataCache::TotalCoins(10);
  Screens s(*world, false, "Calendar");
  s.window->buttonClaim->Press();
  EXPECT_EQ(s.window->textReward->text(), "You got gems!");
  EXPECT_EQ(DataCache::TotalCoins(), 10);
}

// Goes through the game's own scenes instead of the Screens helper, to check that they are wired
// together in the same way.
TEST_F(DailyRewardTest, OnAFirstLaunchTheWindowComesUpOverTheScenes) {
  // The scenes' content has to be registered before one is loaded.
  content::RegisterContent();
  engine::SceneManager::LoadScene(int(SceneId::Loading));
  world->Frames(8);
  UIManager* ui = UIManager::Instance();
  ASSERT_TRUE(ui && ui->dailyReward);
  auto* window = ui->dailyReward->GetComponent<DailyRewardsWindow>();
  ASSERT_TRUE(window && window->shown());
  EXPECT_FALSE(ui->homePanel->gameObject()->activeSelf());
  // Read before the claim, so the test does not depend on how many coins a first launch starts
  // with.
  const int coins = DataCache::TotalCoins();
  window->buttonClaim->Press();
  EXPECT_EQ(DataCache::TotalCoins(), coins + kAmounts[0]);
  window->buttonCloseReward->Press();
  EXPECT_TRUE(ui->homePanel->gameObject()->activeSelf());
  EXPECT_EQ(ui->homePanel->txtCoins->text(), std::to_string(coins + kAmounts[0])) << "home shows the new total";
}

}  // namespace
