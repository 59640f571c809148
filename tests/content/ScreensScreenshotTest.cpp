// The game's screens around a race (home, count-down, in-game, how to play,
// pause, settings, the developer panel and the quit question) drawn through
// a real GL context (offscreen, no display needed) at 540x960. The
// PNGs go to the test output folder for a person to look at; the test
// checks the texts each screen must show, and that each fits its box.
// Skipped, with the reason, where no context can be made.
#include <cstdlib>
#include <set>

#include "PauseFixture.h"
#include "ScreenshotWindow.h"
#include "devtools/PanelDebug.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "ui/QuitConfirm.h"

using namespace pausetest;
using GameCommon::UI::FrameShow;

namespace {

struct ScreensScreenshot : screenshots::RenderedGame {
  /// Draws a frame and writes it as `name`.png in the test output folder.
  void Shot(const std::string& name) {
    // Past the panels' fade-in, on real time (the pause screen stops the game clock).
    world->Frames(int(GameCommon::UI::FrameBase::kShowSeconds * 60.0f) + 4);
    const std::string folder = std::string(KORVANTA_TEST_TMP) + "/screens";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Screenshot::WritePng(folder + "/" + name + ".png"));
  }
  /// The texts shown under `root`; each must fit its box on one line or wrapped.
  static std::set<std::string> Texts(GameObject* root) {
    std::set<std::string> shown;
    std::vector<Text*> texts;
    Collect(root, texts);
    for (Text* t : texts) {
      if (t->text().empty()) continue;
      shown.insert(t->text());
      const Rect r = t->rectTransform()->rect();
      if (t->overflow() == TextOverflow::Shrink) {
        // What is drawn is the layout after shrinking: it must fit, and not by dropping anything.
        const TextLayout& laid = t->layout();
        EXPECT_LE(laid.size.x, r.width + 0.5f) << "\"" << t->text() << "\" is wider than its box";
        EXPECT_LE(laid.size.y, r.height + 0.5f) << "\"" << t->text() << "\" is taller than its box";
        EXPECT_FALSE(laid.truncated) << "\"" << t->text() << "\" lost characters";
        continue;
      }
      if (!t->wordWrap()) {
        EXPECT_LE(t->preferredWidth(), r.width + 0.5f) << "\"" << t->text() << "\" is wider than its box";
      }
      EXPECT_LE(t->preferredHeight(), r.height + 0.5f) << "\"" << t->text() << "\" is taller than its box";
    }
    return shown;
  }
  static void Collect(GameObject* g, std::vector<Text*>& out) {
    if (!g->activeInHierarchy()) return;
    if (auto* t = g->GetComponent<Text>()) out.push_back(t);
    for (int i = 0; i < g->transform()->childCount(); ++i) Collect(g->transform()->GetChild(i)->gameObject(), out);
  }
  static void ExpectTexts(GameObject* root, std::initializer_list<const char*> want) {
    const std::set<std::string> shown = Texts(root);
    for (const char* w : want) EXPECT_TRUE(shown.count(w)) << "missing \"" << w << "\"";
  }
};

TEST_F(ScreensScreenshot, HomeScreen) {
  Boot();
  Shot("home");
  ExpectTexts(ui().homePanel->gameObject(),
              {"KORVANTA", "YOUR NAME", "Player", "PLAY", "SHOP", "HOW TO PLAY", "MORE GAMES", "REMOVE ADS"});
}

TEST_F(ScreensScreenshot, CountDown) {
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  world->Seconds(0.6);
  Shot("countdown");
  ExpectTexts(ui().countDownPanel->gameObject(), {"GET READY!", "3"});
}

TEST_F(ScreensScreenshot, InGame) {
  Boot();
  StartRace();
  Shot("ingame");
  ExpectTexts(ui().inGamePanel->gameObject(), {"Level 1", "Round 1"});
}

TEST_F(ScreensScreenshot, HowToPlayCard) {
  Boot();
  Tap(ui().homePanel->btnHowtoPlay.get());
  Shot("howtoplay");
  ExpectTexts(ui().howtousePanel->gameObject(),
              {"HOW TO PLAY", "HOLD to run", "RELEASE to stop", "Stop before the traps hit you!", "GOT IT"});
}

TEST_F(ScreensScreenshot, PauseScreen) {
  Boot();
  StartRace();
  Tap(ui().inGamePanel->btnPause.get());
  Shot("pause");
  ExpectTexts(ui().pausePanel->gameObject(), {"PAUSED", "RESUME", "REPLAY", "HOME"});
}

TEST_F(ScreensScreenshot, SettingsScreen) {
  Boot();
  Tap(ui().homePanel->btnSetting.get());
  Shot("settings");
  ExpectTexts(ui().settingPanel->gameObject(), {"SETTINGS", "QUIT"});
}

TEST_F(ScreensScreenshot, DeveloperPanelWithARefusal) {
  Boot();
  PressKey(Key::F2);
  PanelDebug* p = ui().gameObject()->GetComponentInChildren<PanelDebug>(true);
  ASSERT_TRUE(p && Shown(p));
  p->inputLevel->text("9");
  p->PlayeLevel();  // refused: three levels ship here
  Shot("debug");
  ExpectTexts(p->gameObject(), {"DEVELOPER", "+1000 COINS", "GO", "TEST EVENT", "TEST REMINDER", "9",
                                "Level 9 is not in the game (levels 1-3)"});
}

TEST_F(ScreensScreenshot, QuitQuestion) {
  Boot();
  PressKey(Key::Escape);
  ASSERT_TRUE(FrameShow::canvasFrame);
  Shot("quit");
  ExpectTexts(FrameShow::canvasFrame->gameObject(), {QuitConfirm::kQuestion.c_str(), "Yes", "No"});
}

}  // namespace
