// One hidden offscreen window for the whole test program, never torn down:
// unloading the GL driver mid-run would hide its allocations from the leak
// checker, and every screenshot test of the program shares it.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/render/Window.h"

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

}  // namespace screenshots
