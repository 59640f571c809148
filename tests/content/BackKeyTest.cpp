// The back action on the real game: Escape (a phone's back button arrives
// as the same key) backs out of whatever is on top, one step per press.
// Each row opens a screen or popup as a player would, presses Escape once
// and reads what is on the screen after.
#include <functional>

#include "PauseFixture.h"
#include "devtools/PanelDebug.h"
#include "engine/core/Time.h"
#include "services/AdSandbox.h"
#include "services/AdvertismentSynthetic.h"
#include "services/DailyRewardsWindow.h"
#include "services/GetAppData.h"
#include "services/StoreSandboxSheet.h"
#include "shop/ShopPanel.h"
#include "ui/QuitConfirm.h"
#include "ui/ResultPanels.h"

using namespace pausetest;
using GameCommon::IapPurchase::StoreSandboxSheet;
using GameCommon::UI::FrameShow;
using GameCommon::UI::PanelConfirm;

namespace {

struct BackKeyTest : GameFixture {
  /// What is up, in drawing order from the bottom: the screen manager's
  /// panels, the calendar, the developer panel, popups (by their text), the
  /// store's sheet and a test advert.
  std::string OnScreen() {
    // The whole screen is read into one string, so comparing it also catches a panel that should
    // have gone or one that came up uninvited.
    std::string out;
    // Joins the visible names with " + ": home with the developer panel over it reads "home +
    // debug", and nothing shown gives an empty string.
    auto add = [&](bool shown, const std::string& what) {
      if (shown) out += (out.empty() ? "" : " + ") + what;
    };
    UIManager& u = ui();
    const std::pair<const Component*, const char*> panels[] = {
        {u.homePanel.get(), "home"},        {u.countDownPanel.get(), "countdown"},
        {u.inGamePanel.get(), "race"},      {u.shopPanel.get(), "shop"},
        {u.winPanel.get(), "win"},          {u.lossPanel.get(), "loss"},
        {u.howtousePanel.get(), "howto"},   {u.moreApp.get(), "moregames"},
        {u.moreAppFull.get(), "promotion"}, {u.settingPanel.get(), "settings"},
        {u.pausePanel.get(), "pause"},      {u.noticePanel.get(), "notice"}};
    for (const auto& [panel, name] : panels) add(Shown(panel), name);
    // The calendar's reward popup is a part of the calendar window with its own active flag, so it
    // is listed separately, as "daily + reward".
    if (auto* daily = u.dailyReward ? u.dailyReward->GetComponent<DailyRewardsWindow>() : nullptr) {
      add(daily->shown(), "daily");
      add(daily->panelReward && daily->panelReward->activeSelf(), "reward");
    }
    add(Shown(FindObjectOfType<PanelDebug>()), "debug");
    // Popups are children of one shared canvas and are read in child order. Inactive ones are
    // skipped, so a popup that is only hidden counts as closed; with no canvas there are none to
    // list.
    if (FrameShow::canvasFrame)
      for (int i = 0; i < FrameShow::canvasFrame->transform()->childCount(); ++i)
        if (auto* p = FrameShow::canvasFrame->transform()->GetChild(i)->gameObject()->GetComponent<PanelConfirm>();
            p && p->gameObject()->activeSelf())
          add(true, "popup(" + p->txtContent->text() + ")");
    // The sheet and the advert count as up for as long as they exist, not by being visible, so
    // closing them has to make them go away.
    add(FindObjectOfType<StoreSandboxSheet>() != nullptr, "sheet");
    add(AdSandbox::TestAdvert::Current() != nullptr, "advert");
    return out;
  }
  // Needs a race under way. The assertion returns only from this helper, so a caller carries on
  // after a failure here.
  void Pause() {
    Tap(ui().inGamePanel->btnPause.get());
    ASSERT_TRUE(Shown(ui().pausePanel.get()));
  }
};

// Built from the question's own constant in the form OnScreen gives popups, so rewording the
// question needs no change in the rows.
const std::string kQuit = "popup(" + QuitConfirm::kQuestion + ")";

}  // namespace

TEST_F(BackKeyTest, EscapeBacksOutOfWhateverIsOnTop) {
  // Declared outside the loop because the popups' callbacks hold references to it, and it must
  // outlive each popup opened by a row.
  std::vector<std::string> notes;  // what the popups' own actions did
  struct Case {
    const char* what;
    std::function<void(BackKeyTest&, std::vector<std::string>&)> open;
    std::string before, after;
    // Rows that leave this out get false and start on the home screen without the calendar.
    bool dailyWaiting = false;  // start with a reward to claim (the calendar comes up)
  } cases[] = {
      {"the home screen with nothing over it asks to quit", [](auto&, auto&) {}, "home", "home + " + kQuit},
      {"the quit question is answered No", [](BackKeyTest& t, auto&) { t.PressKey(Key::Escape); }, "home + " + kQuit,
       "home"},
      {"settings close back to home", [](BackKeyTest& t, auto&) { t.Tap(t.ui().homePanel->btnSetting.get()); },
       "settings", "home"},
      {"the shop closes to home", [](BackKeyTest& t, auto&) { t.Tap(t.ui().homePanel->btnShop.get()); }, "shop",
       "home"},
      {"how to play closes", [](BackKeyTest& t, auto&) { t.Tap(t.ui().homePanel->btnHowtoPlay.get()); }, "howto",
       "home"},
      {"the more-games list closes",
       [](BackKeyTest& t, auto&) {
         // The flag decides what the same button opens: with it set the list comes up, while the
         // offline row below leaves it alone and gets the notice.
         t.ui().getAppData->haveInternet = true;
         t.Tap(t.ui().homePanel->btnMoreGame.get());
       },
       "moregames", "home"},
      {"the offline notice closes as its OK does",
       [](BackKeyTest& t, auto&) { t.Tap(t.ui().homePanel->btnMoreGame.get()); }, "notice", "home"},
      {"the developer panel closes", [](BackKeyTest& t, auto&) { t.PressKey(Key::F2); }, "home + debug", "home"},
      {"a notice popup is answered OK",
       [](BackKeyTest&, std::vector<std::string>& n) {
         FrameShow::ShowNotice("", "Video not available", [&n] { n.push_back("ok"); });
       },
       "home + popup(Video not available)", "home"},
      {"the rate popup is answered Later",
       [](BackKeyTest&, std::vector<std::string>& n) {
         FrameShow::ShowRatePopup([&n] { n.push_back("rate"); }, [&n] { n.push_back("later"); });
       },
       "home + popup(You rating helps us provide updates to the game!)", "home"},
      {"the store's sheet cancels",
       [](BackKeyTest&, std::vector<std::string>& n) {
         StoreSandboxSheet::Open("Remove ads", "$0.99", [&n](bool buy) { n.push_back(buy ? "buy" : "cancel"); });
       },
       "home + sheet", "home"},
      {"the calendar closes to home", [](auto&, auto&) {}, "daily", "home", true},
      {"the calendar's reward popup closes with the calendar",
       [](BackKeyTest& t, auto&) { t.Tap(t.ui().dailyReward->GetComponent<DailyRewardsWindow>()->buttonClaim.get()); },
       "daily + reward", "home", true},
      {"the count-down keeps the key",
       [](BackKeyTest& t, auto&) {
         t.Tap(t.ui().homePanel->btnPlay.get());
         // One second here and the half second in the loop below put the key press at least 1.5
         // seconds after Play, with the count-down still expected to be up.
         t.world->Seconds(1.0);
       },
       "countdown", "countdown"},
      {"a race pauses", [](BackKeyTest& t, auto&) { t.StartRace(); }, "race", "pause"},
      {"the pause screen resumes",
       [](BackKeyTest& t, auto&) {
         t.StartRace();
         t.Pause();
       },
       "pause", "race"},
      {"a result screen keeps the key",
       [](BackKeyTest& t, auto&) {
         t.StartRace();
         // The loss is staged by hand: state first, then the race panel hidden and the result
         // shown, so the row does not depend on how a race plays out.
         t.gm().stateGame = StateGame::Loss;
         t.ui().inGamePanel->Hide();
         t.ui().ShowLoss();
       },
       "loss", "loss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp before the body, so each row first tears that game down
    // and builds a fresh one; the last row's game is left to the framework's own TearDown. The two
    // calls must stay paired and in this order.
    TearDown();
    SetUp();
    // Has to come after SetUp and before Boot, because the calendar comes up by itself during the
    // start: these rows expect "daily" before their open step has done more than tap Claim, or
    // nothing at all.
    if (c.dailyWaiting) Prefs::DeleteKey(DailyRewards::kClaimKey);
    Boot();
    notes.clear();
    c.open(*this, notes);
    world->Seconds(0.5);
    // A wrong starting screen would make the key press meaningless, so this stops the whole test,
    // later rows included; a wrong screen afterwards is only recorded and the next row still runs.
    ASSERT_EQ(OnScreen(), c.before);
    PressKey(Key::Escape);
    EXPECT_EQ(OnScreen(), c.after);
    // Holds for the quit question too: back on the home screen only asks, and back on the question
    // answers No, so neither press may end the game.
    EXPECT_FALSE(Application::quitRequested());
  }
}

// The popups' own answers run, as their buttons' would; the clock follows
// the pause screen.
TEST_F(BackKeyTest, BackAnswersAsTheButtonsWould) {
  Boot();
  std::vector<std::string> notes;
  // Each popup is answered before the next one opens, so the notes record one answer per press, in
  // order. A second callback, or the wrong one, would change the list compared below.
  FrameShow::ShowRatePopup([&] { notes.push_back("rate"); }, [&] { notes.push_back("later"); });
  PressKey(Key::Escape);
  FrameShow::ShowNotice("", "Video not available", [&] { notes.push_back("ok"); });
  PressKey(Key::Escape);
  StoreSandboxSheet::Open("Remove ads", "$0.99", [&](bool buy) { notes.push_back(buy ? "buy" : "cancel"); });
  PressKey(Key::Escape);
  EXPECT_EQ(notes, (std::vector<std::string>{"later", "ok", "cancel"}));
  // The cast relies on the tests running on the headless platform, which records opened addresses
  // instead of showing them.
  EXPECT_TRUE(static_cast<HeadlessPlatform&>(Application::platform()).openedUrls().empty())
      << "Later opens no store page";

  StartRace();
  Pause();
  // Pausing stops the game clock at scale 0 and resuming puts it back to 1; both are set values,
  // so exact comparison is fine.
  EXPECT_EQ(Time::timeScale(), 0.0f);
  PressKey(Key::Escape);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(gm().stateGame, StateGame::Playing);
  PressKey(Key::Escape);
  EXPECT_TRUE(Shown(ui().pausePanel.get())) << "and again: each press is one step";
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

// While an interstitial plays over the pause screen (leaving a race), back
// closes the advert, never the pause screen under it; the way home goes on.
TEST_F(BackKeyTest, BackClosesAnAdvertBeforeAnythingUnderIt) {
  Boot();
  world->Seconds(3.0);  // both networks load their adverts
  // Checked before the race starts, so that a missing advert fails here and not as a puzzling
  // mismatch in the screen text below.
  ASSERT_TRUE(GameCommon::GameAdvertisment::AdvertismentSynthetic::CheckHasVideo());
  StartRace();
  Pause();
  Tap(ui().pausePanel->btnHome.get());
  // The pause screen is still up beneath the advert, so a key press that reached it would resume
  // the race.
  ASSERT_EQ(OnScreen(), "pause + advert");
  PressKey(Key::Escape);
  // Closing the advert only lets the way home continue; these frames give the return to the home
  // screen time to finish before it is read.
  world->Frames(4);
  EXPECT_EQ(OnScreen(), "home");
  // Resuming would have left the state at Playing, so Loss tells the two outcomes apart.
  EXPECT_EQ(gm().stateGame, StateGame::Loss) << "the race was left, not resumed";
}
