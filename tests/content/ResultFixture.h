// The real game headless for the result screens' tests: the three scenes on
// a level folder of the test's own, taps on the real buttons through the
// event system, and races run by holding the run surface.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../TestLevel.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "services/DailyReward.h"
#include "ui/FrameBase.h"
#include "ui/ResultPanels.h"
#include "ui/Screens.h"
#include "world/LevelData.h"
#include "world/MapManger.h"

namespace resulttest {

using namespace engine;

/// A straight one-road level of `racers` racers (1: a bonus level).
/// A short straight race; one racer alone is a bonus level.
inline std::string StraightLevel(int racers, float length = 28.0f) {
  return testgame::StraightLevel(racers, length, racers == 1);
}

struct ResultFixture : ::testing::Test {
  std::string dir, oldRoot;
  std::unique_ptr<TestWorld> world;
  bool holding = false;

  /// `levels`: file stem -> JSON, in list order. `adFailure`: the "failure"
  /// the ad networks are given ("none" serves adverts, "load" none at all),
  /// both or only the one whose settings asset is `onlyFile`.
  void Prepare(const std::vector<std::pair<std::string, std::string>>& levels, const std::string& adFailure = "none",
               const std::string& onlyFile = "") {
    dir = std::string(KORVANTA_TEST_TMP) + "/result-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/assets/levels");
    oldRoot = Assets::Root();
    for (const auto& e : std::filesystem::directory_iterator(oldRoot))
      if (e.is_regular_file() && e.path().extension() == ".json" && e.path().stem() != "AssetDataCache") {
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (adFailure != "none" && (onlyFile.empty() || e.path().stem() == onlyFile)) {
          const auto at = text.find(R"("failure": "none")");
          if (at != std::string::npos) text.replace(at, 17, R"("failure": ")" + adFailure + "\"");
        }
        std::ofstream(dir + "/assets/" + e.path().filename().string()) << text;
      }
    std::string list = R"({"levels":[)";
    for (size_t i = 0; i < levels.size(); ++i) {
      Write("levels/" + levels[i].first, levels[i].second);
      list += (i ? ",\"levels/" : "\"levels/") + levels[i].first + "\"";
    }
    Write("AssetDataCache", list + "]}");
    Assets::SetRoot(dir + "/assets");
    AssetDataCache::Unload();
    Application::Reset();
    world = std::make_unique<TestWorld>();
    ASSERT_TRUE(Prefs::Open(dir + "/data"));
    Random::InitState(7);
    // Today's daily reward is already taken, so the flow starts on the home screen.
    DailyRewards::SetClock([] { return std::chrono::system_clock::from_time_t(1798106400); });
    Prefs::SetString(DailyRewards::kClaimKey,
                     "1," + DailyRewards::DateText(DailyRewards::LocalDayNumber(DailyRewards::Now())));
  }
  void TearDown() override {
    if (holding) Hold(false);
    DailyRewards::SetClock(nullptr);
    world.reset();
    Prefs::Close();
    AssetDataCache::Unload();
    if (!oldRoot.empty()) Assets::SetRoot(oldRoot);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/assets/" + name + ".json") << text;
  }

  void Boot() {
    content::RegisterContent();
    SceneManager::LoadScene(int(SceneId::Loading));
    ASSERT_TRUE(Until([] { return SceneManager::GetActiveScene().buildIndex() == int(SceneId::GameScene); }, 2.0));
    world->Frames(2);
  }
  GameManager& gm() { return *GameManager::Instance; }
  UIManager& ui() { return *UIManager::Instance(); }
  static bool Shown(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }

  /// Runs frames until `done` or `seconds` of game time passed.
  bool Until(const std::function<bool()>& done, double seconds) {
    const int frames = int(seconds / Time::kHeadlessFrame) + 1;
    for (int i = 0; i < frames && !done(); ++i) world->Frames(1);
    return done();
  }
  /// A tap at the button's centre, as a finger gives it: down, then up a frame later.
  void Tap(Button* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(Shown(b)) << b->gameObject()->name() << " is not on screen";
    Canvas::ForceUpdateCanvases();
    const Vec2 at = RectTransform::Of(b->gameObject())->canvasRect().center();
    EventSystem::Instance().ProcessPointer(0, PointerEvent::Type::Down, at);
    world->Frames(1);
    EventSystem::Instance().ProcessPointer(0, PointerEvent::Type::Up, at);
    world->Frames(1);
  }
  /// A key pressed and released, a frame each, as the platform reports them.
  void PressKey(Key k) {
    Input::InjectKey(k, true);
    Input::BeginFrame();
    world->Frames(1);
    Input::InjectKey(k, false);
    Input::BeginFrame();
    world->Frames(1);
  }
  /// The finger on the run surface, below every button.
  void Hold(bool down) {
    holding = down;
    EventSystem::Instance().ProcessPointer(1, down ? PointerEvent::Type::Down : PointerEvent::Type::Up,
                                           Vec2(540, 1100));
  }
  /// The rate popup the second win of a run brings up before the win screen.
  static GameCommon::UI::PanelConfirm* RatePopup() {
    using GameCommon::UI::FrameShow;
    if (!FrameShow::canvasFrame) return nullptr;
    auto* p = FrameShow::canvasFrame->gameObject()->GetComponentInChildren<GameCommon::UI::PanelConfirm>();
    return p && p->txtTitle && p->txtTitle->text() == "Rate us!" && p->started() ? p : nullptr;
  }
  /// Runs frames (calling `perFrame` first in each) until a result screen is
  /// up; a rate popup on the way is answered Later, as most players do.
  bool UntilResult(double limit, const std::function<void()>& perFrame = {}) {
    const int frames = int(limit / Time::kHeadlessFrame) + 1;
    for (int i = 0; i < frames; ++i) {
      if (AnyResult()) return true;
      if (auto* rate = RatePopup()) {
        ++ratePopups;
        Tap(rate->btnNo.get());
        continue;
      }
      if (perFrame) perFrame();
      world->Frames(1);
    }
    return AnyResult();
  }
  int ratePopups = 0;
  bool AnyResult() {
    return Shown(ui().winPanel.get()) || Shown(ui().lossPanel.get()) || Shown(ui().levelBonusPanel.get());
  }
  /// From the count-down's end: holds the run surface (after `lateSeconds`)
  /// until a result screen comes up; false if none within `limit`.
  bool RaceToResult(double lateSeconds = 0.0, double limit = 60.0) {
    if (!Until([&] { return gm().stateGame == StateGame::Playing; }, 6.0)) return false;
    if (lateSeconds > 0.0) world->Seconds(lateSeconds);
    Hold(true);
    const bool up = UntilResult(limit);
    Hold(false);
    return up;
  }
};

}  // namespace resulttest
