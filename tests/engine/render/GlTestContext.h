// One hidden window with a GL context shared by the render tests. It runs on
// SDL's offscreen driver (Mesa's software renderer, no display needed) unless
// the environment names another driver. Without a context the GL tests skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "engine/platform/SdlPlatform.h"
#include "engine/render/Graphics.h"

namespace engine::testing {

/// Largest side a test window may be resized to.
inline constexpr int kTestSurfaceSide = 1080;

/// The window stays open until the process ends: closing it at exit would
/// unload the GL driver before the leak checker can name the driver's own
/// leftovers (and so suppress them).
inline SdlPlatform* TestWindow(std::string* whyNot = nullptr) {
  static SdlPlatform* window = nullptr;
  static std::string reason;
  static bool tried = false;
  if (!tried) {
    tried = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    // The offscreen driver keeps the surface it was made with and does not
    // grow it on resize, so it starts as large as any shape a test asks for
    // (ResizeTestWindow) and is then brought to the usual portrait size.
    o.width = o.height = kTestSurfaceSide;
    window = Window::Open(o, &reason).release();
    if (window) {
      SDL_SetWindowSize(window->window().sdlWindow(), 540, 960);
      window->window().SyncSizes();
    }
  }
  if (whyNot) *whyNot = reason;
  return window;
}

/// Resizes the shared test window as a user dragging its border would: SDL's
/// resize events go through the platform's event pump, which updates the
/// drawable and window sizes the frame uses. Returns the new drawable size.
inline glm::ivec2 ResizeTestWindow(glm::ivec2 size) {
  SdlPlatform* p = TestWindow();
  if (!p || size.x > kTestSurfaceSide || size.y > kTestSurfaceSide) return {};
  SDL_SetWindowSize(p->window().sdlWindow(), size.x, size.y);
  SDL_PumpEvents();
  p->PollEvents();
  return Graphics::drawableSize();
}

}  // namespace engine::testing

#define KORVANTA_REQUIRE_GL()                                                           \
  do {                                                                                  \
    std::string whyNoGl;                                                                \
    if (!::engine::testing::TestWindow(&whyNoGl)) GTEST_SKIP() << "no GL: " << whyNoGl; \
  } while (0)
