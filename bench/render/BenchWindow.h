// The render benchmarks' window: hidden, offscreen, 540x960, no vsync, and
// the software rasteriser on two threads, made once per program; null when
// no GL context can be had.
#pragma once

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/SdlPlatform.h"

namespace benchwindow {

inline engine::SdlPlatform* BenchWindow() {
  static std::unique_ptr<engine::SdlPlatform> window;
  static bool tried = false;
  if (!tried) {
    tried = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 1);
    engine::Log::SetConsole(false);
    engine::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    window = engine::Window::Open(o);
  }
  return window.get();
}

}  // namespace benchwindow
