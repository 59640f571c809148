// Whether korvanta should open a window at all. SDL falls back to its
// offscreen video driver by itself when there is no display, which gives a
// window nobody can see; so the game decides from the environment first and
// only lets SDL pick a driver when a display (or a driver chosen by the user)
// is there.
#pragma once

#include <string>

namespace app {

struct DisplayEnv {
  /// The values of DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER; null or empty when unset.
  const char* display = nullptr;
  const char* waylandDisplay = nullptr;
  const char* videoDriver = nullptr;
};

/// The environment of this process.
DisplayEnv CurrentDisplayEnv();

/// True when a window can be shown: a display is named, or the user chose a
/// video driver (SDL_VIDEODRIVER=offscreen for screenshots counts).
bool HasDisplay(const DisplayEnv& env);

/// The one-line reason HasDisplay gave false, for the message.
std::string NoDisplayReason(const DisplayEnv& env);

}  // namespace app
