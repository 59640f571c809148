// A fresh engine with one canvas, a window of a chosen size, and helpers
// that inject pointer input at canvas points and run a frame.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/TestWorld.h"
#include "engine/platform/Input.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace engine::uitest {

struct UiFixture : ::testing::Test {
  UiFixture() {
    Input::Reset();
    Input::screenSize(Vec2(540.0f, 960.0f));
    Graphics::SetAvailable(false);
    Graphics::SetDrawableSize({540, 960});
  }
  ~UiFixture() override { Input::Reset(); }

  TestWorld world;
  Canvas* canvas = nullptr;
  GameObject* root = nullptr;

  void SetUp() override {
    canvas = UiFactory::CreateCanvas("Canvas");
    root = canvas->gameObject();
  }

  /// Input's queued events become the frame's, then one engine frame runs.
  void Frame() {
    Input::BeginFrame();
    world.Frames(1);
  }
  static Vec2 Screen(Vec2 canvasPoint) { return Canvas::CanvasToScreen(canvasPoint); }
  void Down(Vec2 c, int id = 0) { Input::InjectPointer(PointerEvent::Type::Down, Screen(c), id); }
  void Move(Vec2 c, int id = 0) { Input::InjectPointer(PointerEvent::Type::Move, Screen(c), id); }
  void Up(Vec2 c, int id = 0) { Input::InjectPointer(PointerEvent::Type::Up, Screen(c), id); }
  void Tap(Vec2 c) {
    Down(c);
    Frame();
    Up(c);
    Frame();
  }
  void Key(Key k, bool down) {
    Input::InjectKey(k, down);
    Frame();
  }

  /// Puts a rect's centre at a canvas point (for rects directly under the canvas).
  static void Centre(RectTransform* rt, Vec2 canvasPoint) {
    rt->SetAnchors(Vec2(0.0f), Vec2(0.0f));
    rt->pivot(Vec2(0.5f));
    rt->anchoredPosition(canvasPoint);
  }
  Button* MakeButton(const std::string& name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
    Button* b = UiFactory::CreateButton(parent ? parent : root, name, name, size);
    Centre(b->gameObject()->GetComponent<RectTransform>(), centre);
    return b;
  }
};

}  // namespace engine::uitest
