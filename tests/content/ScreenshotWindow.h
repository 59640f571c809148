// One hidden offscreen window for the whole test program, never torn down:
// unloading the GL driver mid-run would hide its allocations from the leak
// checker, and every screenshot test of the program shares it.
#pragma once

#include <cstdlib>
#include <string>

#include "PauseFixture.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiRenderer.h"

namespace screenshots {

/// The window, or null with the reason in `why`.
inline engine::SdlPlatform* SharedWindow(std::string& why) {
  static std::string error;
  static engine::SdlPlatform* window = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    return engine::Window::Open(o, &error).release();
  }();
  why = error;
  return window;
}

/// The real game booted headless on the shared window with the renderers on;
/// skipped where no window or font can be had.
struct RenderedGame : pausetest::GameFixture {
  engine::SdlPlatform* window = nullptr;

  void SetUp() override {
    GameFixture::SetUp();
    std::string why;
    window = SharedWindow(why);
    if (!window) GTEST_SKIP() << why;
    if (!engine::FontLibrary::Instance().Default(engine::FontStyle::Bold))
      GTEST_SKIP() << "no font found through fontconfig";
    window->window().SyncSizes();
    engine::Graphics::SetAvailable(true);
    engine::Runtime::GetSystem<engine::Renderer>();
    engine::Runtime::GetSystem<engine::UiRenderer>();
  }
  void TearDown() override {
    // GL objects go while the context is still current.
    world.reset();
    if (window) {
      engine::Texture::White()->ReleaseGl();
      engine::Graphics::SetAvailable(false);
    }
    GameFixture::TearDown();
  }
};

}  // namespace screenshots
