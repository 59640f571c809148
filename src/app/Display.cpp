/*
 * Reads three environment variables and decides whether a window can be shown; any one of them
 * being set is enough.
 */
#include "app/Display.h"

#include <cstdlib>

namespace app {

namespace {
bool Set(const char* v) { return v && *v; }
}  // namespace

DisplayEnv CurrentDisplayEnv() {
  // These pointers belong to the environment; changing it later may invalidate them.
  return {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER")};
}

bool HasDisplay(const DisplayEnv& env) { return Set(env.display) || Set(env.waylandDisplay) || Set(env.videoDriver); }

std::string NoDisplayReason(const DisplayEnv& env) {
  if (HasDisplay(env)) return {};
  return "DISPLAY and WAYLAND_DISPLAY are unset";
}

}  // namespace app
