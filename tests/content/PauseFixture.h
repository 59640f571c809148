// The real game booted headless on a level list of our own, with helpers
// that press buttons and drag sliders the way a pointer does: input events
// at the widget's place on the screen, through the event system.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../GameBoot.h"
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

namespace pausetest {

using namespace engine;

/// The game on two- and three-racer screen levels (see testgame::GameBoot).
struct GameFixture : testgame::GameBoot {
  void SetUp() override { StartGame("pause", LevelList(3)); }
  /// A level list of `count` entries, alternating two- and three-racer levels.
  static std::vector<std::pair<std::string, std::string>> LevelList(int count) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < count; ++i) out.emplace_back(i % 2 ? "three" : "two", testgame::ScreenLevel(i % 2 ? 3 : 2));
    return out;
  }
  void Levels(int count) { SetLevels(LevelList(count)); }
  /// Neither ad network ever has an advert.
  void NoAdverts() {
    for (const char* name : {"AdmodData", "VideoAdsData"}) EditAsset(name, "\"fillRate\": 1.0", "\"fillRate\": 0.0");
  }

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
