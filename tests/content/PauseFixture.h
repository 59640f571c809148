// The real game booted headless on a level list of our own, with helpers
// that press buttons and drag sliders the way a pointer does: input events
// at the widget's place on the screen, through the event system.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "services/CheckDay.h"
#include "services/DailyReward.h"
#include "ui/Screens.h"
#include "world/LevelData.h"
#include "../ShippedAssets.h"

namespace pausetest {

using namespace engine;

inline std::string Level(int racers) {
  return R"({"numCharacter":)" + std::to_string(racers) +
         R"(,"isLevelBonus":false,"target":{"position":[0,0,90]},"startRoad":{"position":[0,0,0]},)"
         R"("roadFollows":[{"idRoad":0,"position":[0,0,0]}]})";
}

struct GameFixture : ::testing::Test {
  std::string dir, oldRoot;
  std::unique_ptr<TestWorld> world;

  void SetUp() override {
    oldRoot = Assets::Root();
    // The shipped catalogues and service settings, with a level list of our own.
    dir = testassets::FreshGameFolder("pause", oldRoot);
    Write("levels/two", Level(2));
    Write("levels/three", Level(3));
    Levels(3);
    Assets::SetRoot(dir + "/assets");
    AssetDataCache::Unload();
    Application::Reset();
    CheckDay::ResetForTest();
    world = std::make_unique<TestWorld>();
    Input::Reset();
    Input::screenSize(Vec2(540.0f, 960.0f));
    ASSERT_TRUE(Prefs::Open(dir + "/data"));
    // Today's daily reward is taken: the game starts on the home screen.
    DailyRewards::SetClock([] { return std::chrono::system_clock::from_time_t(1798106400); });
    Prefs::SetString(DailyRewards::kClaimKey,
                     "1," + DailyRewards::DateText(DailyRewards::LocalDayNumber(DailyRewards::Now())));
  }
  void TearDown() override {
    DailyRewards::SetClock(nullptr);
    world.reset();
    Input::Reset();
    Application::Reset();
    Prefs::Close();
    CheckDay::ResetForTest();
    AssetDataCache::Unload();
    Assets::SetRoot(oldRoot);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/assets/" + name + ".json") << text; }
  /// A level list of `count` entries, alternating two- and three-racer levels.
  void Levels(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += std::string(i ? "," : "") + (i % 2 ? "\"levels/three\"" : "\"levels/two\"");
    Write("AssetDataCache", R"({"levels":[)" + list + "]}");
    AssetDataCache::Unload();
  }
  /// Neither ad network ever has an advert.
  void NoAdverts() {
    for (const char* name : {"AdmodData", "VideoAdsData"}) {
      std::ifstream in(dir + "/assets/" + name + ".json");
      std::stringstream ss;
      ss << in.rdbuf();
      std::string s = ss.str();
      const size_t at = s.find("\"fillRate\": 1.0");
      ASSERT_NE(at, std::string::npos) << name;
      s.replace(at, 15, "\"fillRate\": 0.0");
      Write(name, s);
    }
  }
  void Boot() {
    content::RegisterContent();
    SceneManager::LoadScene(int(SceneId::Loading));
    world->Frames(6);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex(), int(SceneId::GameScene));
  }
  GameManager& gm() { return *GameManager::Instance; }
  UIManager& ui() { return *UIManager::Instance(); }
  static bool Shown(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }

  void Frame() {
    Input::BeginFrame();
    world->Frames(1);
  }
  static Vec2 CentreOf(const Component* c) {
    return c->gameObject()->GetComponent<RectTransform>()->canvasRect().center();
  }
  /// A tap at a canvas point: pointer down, a frame, up, a frame.
  void TapAt(Vec2 canvasPoint) {
    const Vec2 s = Canvas::CanvasToScreen(canvasPoint);
    Input::InjectPointer(PointerEvent::Type::Down, s);
    Frame();
    Input::InjectPointer(PointerEvent::Type::Up, s);
    Frame();
  }
  void Tap(const Button* b) {
    ASSERT_TRUE(b);
    ASSERT_TRUE(Shown(b)) << b->gameObject()->name() << " is not on the screen";
    TapAt(CentreOf(b));
  }
  /// Presses a slider's track where it means `value` (0..1) and lets go.
  void Drag(const Slider* s, float value) {
    ASSERT_TRUE(Shown(s));
    // The handle travels over the track less half its height at each end.
    const Rect r = s->gameObject()->GetComponent<RectTransform>()->canvasRect();
    const float inset = r.height * 0.5f;
    const Vec2 p(r.xMin() + inset + value * (r.width - 2 * inset), r.center().y);
    TapAt(p);
  }
  void PressKey(Key k) {
    Input::InjectKey(k, true);
    Frame();
    Input::InjectKey(k, false);
    Frame();
  }
  /// Home -> Play -> the count-down's end: the race is on.
  void StartRace() {
    Tap(ui().homePanel->btnPlay.get());
    world->Seconds(4.2);
    ASSERT_EQ(gm().stateGame, StateGame::Playing);
  }
};

}  // namespace pausetest
