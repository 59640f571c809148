// korvanta: the game. Opens a window when a display is there; otherwise it
// says so and runs headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"

namespace {

void Usage() {
  std::printf(
      "usage: korvanta [--headless] [--frames N] [--help]\n"
      "\n"
      "Korvanta, a portrait 3D racing game: hold the screen (mouse, touch or Space)\n"
      "to run, lift to stop.\n"
      "\n"
      "  --headless   run without a window on the virtual clock\n"
      "  --frames N   stop after N frames (headless default: 600)\n"
      "  --help       show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  long frames = -1;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "korvanta: unknown option '%s' (try --help)\n", a.c_str());
      return 2;
    }
  }
  (void)headless;
  engine::Log::Info("korvanta: no renderer in this build yet; running the headless loop");
  const long ran = engine::Application::Run(frames > 0 ? frames : 600);
  engine::Log::Info("korvanta: {} frames, {:.1f} s of game time", ran, double(ran) * (1.0 / 60.0));
  engine::Runtime::Reset();
  return 0;
}
