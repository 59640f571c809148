// The developer panel on the real game: opened with F2 or a long press on
// the coin counter, typing a level and pressing GO, the coins, and the test
// event and reminder.
#include "PauseFixture.h"
#include "devtools/PanelDebug.h"
#include "engine/core/Time.h"
#include "engine/ui/InputField.h"
#include "services/NotificationSandbox.h"
#include "world/MapManger.h"

using namespace pausetest;

namespace {

struct DebugPanelTest : GameFixture {
  PanelDebug* Panel() {
    auto* p = UIManager::Instance()->gameObject()->GetComponentInChildren<PanelDebug>(true);
    EXPECT_TRUE(p);
    return p;
  }
  PanelDebug* Open() {
    PressKey(Key::F2);
    PanelDebug* p = Panel();
    EXPECT_TRUE(Shown(p)) << "F2 opens the panel on the home screen";
    return p;
  }
  Button* ButtonNamed(PanelDebug* p, const std::string& name) {
    Transform* t = p->transform()->Find("Card/" + name);
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
  }
  /// Frames with the pointer held still (no new events).
  void Hold(double seconds) {
    for (double t = 0; t < seconds; t += Time::kHeadlessFrame) Frame();
  }
  /// Taps the level field, types `text` over what it held, presses GO.
  void TypeLevelAndGo(PanelDebug* p, const std::string& text) {
    TapAt(CentreOf(p->inputLevel.get()));
    for (int i = 0; i < 8; ++i) {
      Input::InjectKey(Key::Backspace, true);
      Frame();
      Input::InjectKey(Key::Backspace, false);
      Frame();
    }
    Input::InjectText(text);
    Frame();
    ASSERT_EQ(p->inputLevel->text(), text);
    Tap(ButtonNamed(p, "PlayLevel"));
  }
};

// 1..103 pick the level (stored 0-based); 0 and 104 reload the current one;
// anything that is not a whole number changes nothing and the panel stays.
TEST_F(DebugPanelTest, TheLevelJumpStoresTheTypedLevelOrReloadsTheCurrentOne) {
  Levels(103);
  DataCache::CurrentLevel(5);
  Boot();
  struct Case {
    const char* typed;
    int stored;
    bool reloads;
  };
  for (const Case& c : {Case{"1", 0, true}, Case{"103", 102, true}, Case{"0", 102, true}, Case{"104", 102, true},
                        Case{"x3", 102, false}, Case{"", 102, false}}) {
    SCOPED_TRACE(c.typed);
    PanelDebug* p = Open();
    MapManger* before = MapManger::Instance.get();
    LogCapture log;
    TypeLevelAndGo(p, c.typed);
    world->Frames(3);
    EXPECT_EQ(DataCache::CurrentLevel(), c.stored);
    EXPECT_EQ(Shown(p), !c.reloads);
    EXPECT_EQ(MapManger::Instance.get() != before, c.reloads);
    if (c.reloads) {
      EXPECT_TRUE(Shown(ui().homePanel.get()));
      EXPECT_EQ(log.CountContaining("Build level " + std::to_string(c.stored + 1) + " ("), 1);
    } else {
      p->Hide();
    }
  }
}

// A number the panel accepts but the game does not ship would leave the
// level builder with nothing to build: refused, with the reason on the panel.
TEST_F(DebugPanelTest, ALevelPastTheShippedListIsRefusedOnThePanel) {
  DataCache::CurrentLevel(1);
  Boot();
  PanelDebug* p = Open();
  MapManger* before = MapManger::Instance.get();
  TypeLevelAndGo(p, "4");
  world->Frames(3);
  EXPECT_TRUE(Shown(p));
  EXPECT_EQ(p->txtMessage->text(), "Level 4 is not in the game (levels 1-3)");
  EXPECT_EQ(DataCache::CurrentLevel(), 1);
  EXPECT_EQ(MapManger::Instance.get(), before) << "nothing reloaded";
  TypeLevelAndGo(p, "3");
  world->Frames(3);
  EXPECT_EQ(DataCache::CurrentLevel(), 2);
  EXPECT_FALSE(Shown(p));
  EXPECT_EQ(Open()->txtMessage->text(), "") << "the message goes with the next opening";
}

TEST_F(DebugPanelTest, CoinsEventAndReminder) {
  Boot();
  const int coins = DataCache::TotalCoins();
  PanelDebug* p = Open();
  for (int i = 0; i < 3; ++i) Tap(ButtonNamed(p, "AddCoins"));
  EXPECT_EQ(DataCache::TotalCoins(), coins + 3000);
  EXPECT_EQ(ui().homePanel->txtCoins->text(), std::to_string(coins + 3000)) << "the counter under the panel follows";

  LogCapture log;
  Tap(ButtonNamed(p, "TestTracking"));
  EXPECT_EQ(log.Count("Test Tracking"), 1);
  EXPECT_EQ(log.Count("Tracking: TestTracking"), 1) << "the event name goes out unchanged";

  auto& notes = GameCommon::GameNotify::NotificationSandbox::Get();
  notes.CancelAllScheduledNotifications();
  Tap(ButtonNamed(p, "TestNotify"));
  ASSERT_EQ(notes.Scheduled().size(), 1u);
  EXPECT_EQ(notes.Scheduled()[0].notification.title, "Korvanta");
  EXPECT_FALSE(notes.Scheduled()[0].notification.text.empty());
}

TEST_F(DebugPanelTest, OpensOnlyFromTheHomeScreenByF2OrALongPressOnTheCoins) {
  Boot();
  PanelDebug* p = Panel();
  PressKey(Key::F2);
  EXPECT_TRUE(Shown(p));
  PressKey(Key::F2);
  EXPECT_FALSE(Shown(p)) << "F2 closes it again";

  // The touch screen's way: hold the coin counter.
  const Vec2 coins = CentreOf(ui().homePanel->txtCoins.get());
  const Vec2 at = Canvas::CanvasToScreen(coins);
  Input::InjectPointer(PointerEvent::Type::Down, at);
  Frame();
  Hold(0.5);
  Input::InjectPointer(PointerEvent::Type::Up, at);
  Frame();
  world->Seconds(3.0);
  EXPECT_FALSE(Shown(p)) << "a short press is only a press";
  Input::InjectPointer(PointerEvent::Type::Down, at);
  Frame();
  Hold(DebugPanelHold::kHoldSeconds + 0.1);
  EXPECT_TRUE(Shown(p));
  Input::InjectPointer(PointerEvent::Type::Up, at);
  Frame();
  Tap(p->btnClose.get());
  EXPECT_FALSE(Shown(p));

  StartRace();
  PressKey(Key::F2);
  EXPECT_FALSE(Shown(p)) << "not during a race";
}

}  // namespace
