// korvanta: the game. Starts at the loading scene; opens a window when a
// display is there, otherwise says so and runs headless on the virtual clock.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"

namespace {

void Usage() {
  std::printf(
      "usage: korvanta [options]\n"
      "\n"
      "Korvanta, a portrait 3D racing game: hold the screen (mouse, touch or Space)\n"
      "to run, lift to stop. Reach the target before the others.\n"
      "\n"
      "  --headless      run without a window, on the virtual clock\n"
      "  --frames N      stop after N frames (headless default: 600)\n"
      "  --data DIR      keep the player's progress in DIR\n"
      "                  (default: $XDG_DATA_HOME/korvanta or ~/.local/share/korvanta)\n"
      "  --seed S        seed of the game's random draws\n"
      "  --help          show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  long frames = -1;
  bool headless = false;
  std::string dataDir;
  unsigned long long seed = 0;
  bool seeded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "korvanta: %s needs a value (try --help)\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--frames") {
      frames = std::strtol(value("--frames"), nullptr, 10);
    } else if (a == "--data") {
      dataDir = value("--data");
    } else if (a == "--seed") {
      seed = std::strtoull(value("--seed"), nullptr, 10);
      seeded = true;
    } else {
      std::fprintf(stderr, "korvanta: unknown option '%s' (try --help)\n", a.c_str());
      return 2;
    }
  }

  engine::Prefs::Open(dataDir.empty() ? engine::Prefs::DefaultDirectory() : dataDir);
  if (seeded) engine::Random::InitState(seed);
  content::RegisterContent();
  engine::SceneManager::LoadScene(int(SceneId::Loading));

  if (!headless) engine::Log::Info("korvanta: no window in this build yet; running headless");
  const long ran = engine::Application::Run(frames > 0 ? frames : 600);
  engine::Log::Info("korvanta: {} frames, {:.1f} s of game time", ran, double(ran) * engine::Time::kHeadlessFrame);
  engine::Runtime::Reset();
  engine::Prefs::Close();
  return 0;
}
