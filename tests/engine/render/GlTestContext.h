// One hidden window with a GL context shared by the render tests. It runs on
// SDL's offscreen driver (Mesa's software renderer, no display needed) unless
// the environment names another driver. Without a context the GL tests skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Window.h"

namespace engine::testing {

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
    window = Window::Open(o, &reason).release();
  }
  if (whyNot) *whyNot = reason;
  return window;
}

}  // namespace engine::testing

#define KORVANTA_REQUIRE_GL()                                                           \
  do {                                                                                  \
    std::string whyNoGl;                                                                \
    if (!::engine::testing::TestWindow(&whyNoGl)) GTEST_SKIP() << "no GL: " << whyNoGl; \
  } while (0)
