// The home, count-down and in-game screens on the real start scene, driven
// by taps at the buttons' places on screen.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "../GameBoot.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "services/DailyReward.h"
#include "services/DailyRewardsWindow.h"
#include "services/Purchaser.h"
#include "services/StoreSandbox.h"
#include "shop/ShopPanel.h"
#include "ui/ResultPanels.h"
#include "ui/SaveNotice.h"
#include "ui/Screens.h"
#include "world/MapManger.h"

using namespace engine;
using GameCommon::UI::FrameShow;
using GameCommon::UI::PanelConfirm;

namespace {

struct HomeScreensTest : testgame::GameBoot {
  void SetUp() override {
    StartGame("home", {{"three", testgame::ScreenLevel(3)}});
    Graphics::SetAvailable(false);
    Graphics::SetDrawableSize({540, 960});
  }
  HomePanel& home() { return *ui().homePanel; }
  static bool Up(Component* c) { return c && c->gameObject()->activeInHierarchy(); }

  /// A finger down and up at the middle of `c` on screen, one frame apart.
  void Tap(Component* c) {
    ASSERT_TRUE(Up(c)) << "not on screen: " << (c ? c->gameObject()->name() : "none");
    Canvas::ForceUpdateCanvases();
    const Rect r = RectTransform::Of(c->gameObject())->canvasRect();
    const Vec2 at = Canvas::CanvasToScreen(r.center());
    Input::InjectPointer(PointerEvent::Type::Down, at);
    Frame();
    Input::InjectPointer(PointerEvent::Type::Up, at);
    Frame();
  }
  /// Queued input becomes the frame's, then one frame runs.
  void Frame() {
    Input::BeginFrame();
    world->Frames(1);
  }
  void Key(engine::Key k) {
    Input::InjectKey(k, true);
    Frame();
    Input::InjectKey(k, false);
    Frame();
  }
};

TEST_F(HomeScreensTest, EveryHomeButtonLeadsToItsScreenAndBack) {
  Boot();
  ASSERT_TRUE(Up(&home()));
  struct Case {
    const char* name;
    Ref<Button> HomePanel::*button;
    GameCommon::UI::FrameBase* (*screen)(UIManager&);
  };
  const Case cases[] = {
      {"settings", &HomePanel::btnSetting,
       [](UIManager& u) -> GameCommon::UI::FrameBase* { return u.settingPanel.get(); }},
      {"how to play", &HomePanel::btnHowtoPlay,
       [](UIManager& u) -> GameCommon::UI::FrameBase* { return u.howtousePanel.get(); }},
      {"shop", &HomePanel::btnShop, [](UIManager& u) -> GameCommon::UI::FrameBase* { return u.shopPanel.get(); }},
      // Offline in tests: the notice comes instead of the list.
      {"more games", &HomePanel::btnMoreGame,
       [](UIManager& u) -> GameCommon::UI::FrameBase* { return u.noticePanel.get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tap((home().*c.button).get());
    GameCommon::UI::FrameBase* s = c.screen(ui());
    EXPECT_FALSE(Up(&home()));
    ASSERT_TRUE(Up(s));
    Tap(s->btnClose.get());
    EXPECT_FALSE(Up(s));
    EXPECT_TRUE(Up(&home()));
  }
  EXPECT_EQ(ui().noticePanel->txtContent->text(), "Internet not available, Check your internet and comeback later.");
}

// The player is told, over every screen, while progress is not being
// saved: a save another process keeps locked at launch cannot be read, and
// a write the file refuses later is held in memory. Each time, the strip
// goes once the file takes the run's changes.
TEST_F(HomeScreensTest, AStripSaysWhileProgressIsNotBeingSaved) {
  DataCache::TotalCoins(1234);
  Prefs::Close();
  const std::string file = dir + "/data/prefs.db";
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 1 FROM settings", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  Prefs::Open(dir + "/data");
  Boot();
  auto* notice = FindObjectOfType<SaveNotice>();
  ASSERT_TRUE(notice);
  world->Seconds(1.0);
  ASSERT_TRUE(notice->shown());
  EXPECT_EQ(notice->txtTitle->text(), SaveNotice::kCannotRead);
  EXPECT_FALSE(notice->txtTitle->raycastTarget());
  sqlite3_close(other);
  ASSERT_TRUE(Prefs::Flush());
  world->Seconds(1.0);
  EXPECT_FALSE(notice->shown());
  EXPECT_EQ(DataCache::TotalCoins(), 1234);

  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  DataCache::AddCoins(100);
  world->Seconds(1.0);
  ASSERT_TRUE(notice->shown());
  EXPECT_EQ(notice->txtTitle->text(), SaveNotice::kCannotSave);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(Prefs::Flush());
  world->Seconds(1.0);
  EXPECT_FALSE(notice->shown());
}

TEST_F(HomeScreensTest, ShopClosedLeavesTheHomeTextsAsTheyWere) {
  Boot();
  EXPECT_EQ(home().txtCoins->text(), std::to_string(DataCache::TotalCoins()));
  const std::string before = home().txtCoins->text();
  Tap(home().btnShop.get());
  DataCache::AddCoins(250);
  Tap(ui().shopPanel->btnClose.get());
  ASSERT_TRUE(Up(&home()));
  EXPECT_EQ(home().txtCoins->text(), before);
  // Settings shows the home screen afresh.
  Tap(home().btnSetting.get());
  Tap(ui().settingPanel->btnClose.get());
  EXPECT_EQ(home().txtCoins->text(), std::to_string(DataCache::TotalCoins()));
}

TEST_F(HomeScreensTest, NameFieldIsLimitedStoredAndNeverLeftEmpty) {
  DataCache::NamePlayer("");
  Boot();
  InputField* field = home().inputName.get();
  EXPECT_EQ(field->text(), "Player");
  Tap(field);
  ASSERT_TRUE(field->isFocused());
  for (int i = 0; i < 15; ++i) Key(engine::Key::Backspace);
  EXPECT_EQ(field->text(), "");
  Input::InjectText("Abcdefghijklmnopqrst");  // 20 characters
  Frame();
  Key(engine::Key::Return);
  EXPECT_EQ(field->text(), "Abcdefghijklmno");
  EXPECT_EQ(DataCache::NamePlayer(), "Abcdefghijklmno");
  ASSERT_TRUE(PlayerController::Instance);
  EXPECT_EQ(PlayerController::Instance->nameCharacter, "Abcdefghijklmno");
  // An emptied field brings the stored name back and stores nothing.
  field->SetTextWithoutNotify("");
  field->onEndEdit.Invoke("");
  EXPECT_EQ(field->text(), "Abcdefghijklmno");
  EXPECT_EQ(DataCache::NamePlayer(), "Abcdefghijklmno");
}

TEST_F(HomeScreensTest, CountDownDigitsOnRealTimeAndRaceStartsWhenTheFillEnds) {
  Boot();
  Tap(home().btnPlay.get());
  CountDownPanel& cd = *ui().countDownPanel;
  ASSERT_TRUE(Up(&cd));
  EXPECT_FALSE(Up(&home()));
  const double start = Time::unscaledTimeAsDouble();
  auto at = [&](double s) { world->Seconds(s - (Time::unscaledTimeAsDouble() - start)); };
  std::vector<std::string> digits;
  for (double s : {0.5, 1.5, 2.5, 3.5}) {
    at(s);
    digits.push_back(cd.txtCount->text());
    EXPECT_NE(GameManager::Instance->stateGame, StateGame::Playing) << s;
  }
  EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1", "0"}));
  at(4.1);
  EXPECT_EQ(GameManager::Instance->stateGame, StateGame::Playing);
  EXPECT_FALSE(Up(&cd));
  InGamePanel& in = *ui().inGamePanel;
  ASSERT_TRUE(Up(&in));
  EXPECT_EQ(in.txtRound->text(), "Round 1");
  EXPECT_EQ(in.txtCurLevel->text(), "Level 1");
  EXPECT_EQ(in.characterProgresses.size(), 3u);
  // The banner slides in, rests and leaves.
  EXPECT_TRUE(Up(in.imgTitle.get()));
  world->Seconds(1.5);
  EXPECT_FALSE(Up(in.imgTitle.get()));
  // Pause stops the game clock.
  Tap(in.btnPause.get());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(Up(&in));
  EXPECT_TRUE(Up(ui().pausePanel.get()));
  Time::timeScale(1.0f);
}

TEST_F(HomeScreensTest, TitleBannerPauseRunsOnRealTime) {
  Boot();
  InGamePanel& in = *ui().inGamePanel;
  in.Show(nullptr);
  world->Frames(1);
  Time::timeScale(0.0f);
  in.PlayAnimTitle();
  // With the clock stopped the slides do not move, so the banner stays; on
  // real time the wait alone cannot hide it.
  world->Seconds(2.0);
  EXPECT_TRUE(Up(in.imgTitle.get()));
  Time::timeScale(1.0f);
  world->Seconds(1.5);
  EXPECT_FALSE(Up(in.imgTitle.get()));
}

TEST_F(HomeScreensTest, RatePopupOnlyAtTheSecondWinOfARunAndNeverOnceRated) {
  Boot();
  // The popup shown now, if any (hidden copies stay under the popup canvas).
  auto popup = [] {
    return FrameShow::canvasFrame ? FrameShow::canvasFrame->gameObject()->GetComponentInChildren<PanelConfirm>()
                                  : nullptr;
  };
  auto popupUp = [&] { return popup() != nullptr; };
  ui().ShowWin();
  EXPECT_FALSE(popupUp());
  EXPECT_TRUE(Up(ui().winPanel.get()));
  ui().winPanel->Hide();
  ui().ShowWin();
  ASSERT_TRUE(popupUp());
  EXPECT_FALSE(Up(ui().winPanel.get()));
  EXPECT_EQ(popup()->txtTitle->text(), "Rate us!");
  Tap(popup()->btnNo.get());  // Later
  EXPECT_TRUE(Up(ui().winPanel.get()));
  EXPECT_FALSE(DataCache::RatedApp());
  for (int win = 3; win <= 5; ++win) {
    ui().winPanel->Hide();
    ui().ShowWin();
    EXPECT_FALSE(popupUp()) << win;
    EXPECT_TRUE(Up(ui().winPanel.get())) << win;
  }
  // A new run offers it again at its second win; rated, never.
  ui().isShowWin = 0;
  ui().ShowWin();
  ui().ShowWin();
  ASSERT_TRUE(popupUp());
  Tap(popup()->btnYes.get());
  EXPECT_TRUE(DataCache::RatedApp());
  EXPECT_TRUE(Up(ui().winPanel.get()));
  ui().isShowWin = 0;
  for (int win = 1; win <= 3; ++win) {
    ui().ShowWin();
    EXPECT_FALSE(popupUp()) << win;
  }
}

TEST_F(HomeScreensTest, ShopBadgeShakesWhileAffordableAndStopsWhenHidden) {
  Boot();
  Image* badge = home().imgIconNotice.get();
  home().SetNotice();
  EXPECT_FALSE(ui().shopPanel->CheckNoticeNew() && !Up(badge));
  DataCache::AddCoins(1000000);
  ASSERT_TRUE(ui().shopPanel->CheckNoticeNew());
  home().Show(nullptr);
  ASSERT_TRUE(Up(badge));
  world->Seconds(1.0);
  EXPECT_NE(badge->transform()->localEulerAngles().z, 0.0f);
  // 5 s of shaking, 3 s still, then shaking again.
  world->Seconds(5.5);
  EXPECT_NEAR(badge->transform()->localEulerAngles().z, 0.0f, 1e-3f);
  world->Seconds(3.0);
  EXPECT_GT(std::abs(badge->transform()->localEulerAngles().z), 1e-3f);
  // Hidden during the 3 s wait, the loop ends: the wait dies with the shake.
  world->Seconds(5.0);
  home().Hide();
  home().gameObject()->SetActive(true);
  world->Seconds(10.0);
  EXPECT_NEAR(badge->transform()->localEulerAngles().z, 0.0f, 1e-3f);
  EXPECT_EQ(Tweens::KillTweensOf(badge->transform()), 0);
}

}  // namespace

TEST_F(HomeScreensTest, RemoveAdsBuysTheFirstProductAndHidesItsButton) {
  GameCommon::IapPurchase::Purchaser::ResetStore();  // a new run: the store starts again
  Boot();
  world->Frames(60);  // the sandbox store reports that it is ready
  ASSERT_TRUE(Up(home().btnRemoveAds.get()));
  Tap(home().btnRemoveAds.get());
  EXPECT_TRUE(Up(&home())) << "the purchase leaves the home screen up";
  world->Frames(90);  // the sandbox answers from its setting (success) after its delay
  EXPECT_TRUE(DataCache::RemovedAds());
  EXPECT_FALSE(Up(home().btnRemoveAds.get())) << "bought: the button goes";
  // A later start keeps it hidden.
  home().Show(nullptr);
  EXPECT_FALSE(Up(home().btnRemoveAds.get()));
}

// A remove-ads purchase paid in an earlier run and never completed there:
// the store delivers it again when it starts, a moment after the home
// screen's first frame. The button goes as soon as it is recorded, whether
// the home screen is fading in, up, or not shown yet (the calendar first).
TEST_F(HomeScreensTest, RemoveAdsPurchaseDeliveredAtLaunchHidesTheButton) {
  using namespace GameCommon::IapPurchase;
  struct Row {
    const char* why;
    float initDelay;  // real seconds until the store is ready and delivers
    bool calendarFirst;
  };
  const Row rows[] = {
      {"delivered on the home screen's first frames", 0.0f, false},
      {"delivered with the home screen up", 0.5f, false},
      {"delivered while the calendar is up, before the home screen", 0.5f, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Prefs::DeleteAll();
    if (!r.calendarFirst)
      Prefs::SetString(DailyRewards::kClaimKey,
                       "1," + DailyRewards::DateText(DailyRewards::LocalDayNumber(DailyRewards::Now())));
    const std::string id = "com.korvanta.removeads";
    Prefs::SetString(std::string(StoreSandbox::kPendingPrefix) + id, "sandbox-1");
    Prefs::SetInt(std::string(StoreSandbox::kOwnedPrefix) + id, 1);
    StoreSandboxSettings settings = StoreSandboxSettings::Load();
    settings.initDelay = r.initDelay;
    StorePurchasing::SetBackend(std::make_shared<StoreSandbox>(settings));
    Purchaser::ResetStore();
    world.reset();  // a new run of the game
    world = std::make_unique<TestWorld>();
    Boot();
    ASSERT_EQ(Purchaser::Instance()->KeysData().ListProduct.at(0).key, id) << "the shipped first product";
    if (r.initDelay > 0.0f) {
      ASSERT_FALSE(DataCache::RemovedAds()) << "the store has not delivered yet";
      EXPECT_EQ(Up(home().btnRemoveAds.get()), !r.calendarFirst);
    }
    world->Seconds(r.initDelay + 0.1f);
    ASSERT_TRUE(DataCache::RemovedAds()) << "the delivered purchase is recorded";
    if (r.calendarFirst) {
      ASSERT_FALSE(Up(&home()));
      auto* calendar = FindObjectOfType<DailyRewardsWindow>();
      ASSERT_NE(calendar, nullptr);
      Tap(calendar->buttonCloseWindow.get());
      world->Seconds(0.5);
    }
    ASSERT_TRUE(Up(&home()));
    EXPECT_FALSE(Up(home().btnRemoveAds.get())) << "bought: the button is not offered";
  }
  StorePurchasing::SetBackend(nullptr);
  Purchaser::ResetStore();
}

TEST_F(HomeScreensTest, APanelFadesInOnRealTimeAndTakesTapsAtOnce) {
  Boot();
  Time::timeScale(0.0f);  // as under the pause screen: the fade runs on real time
  Tap(home().btnSetting.get());
  auto* settings = ui().settingPanel.get();
  ASSERT_TRUE(Up(settings));
  auto* group = settings->gameObject()->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_LT(group->alpha(), 1.0f) << "still fading in";
  Tap(settings->btnClose.get());
  EXPECT_FALSE(Up(settings)) << "a fading panel already takes taps";
  Tap(home().btnSetting.get());
  world->Frames(int(GameCommon::UI::FrameBase::kShowSeconds * 60.0f) + 2);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  Time::timeScale(1.0f);
}
