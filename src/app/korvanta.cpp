// korvanta: the game. Starts at the loading scene in a window when a display
// is there; otherwise it says so and runs headless on the virtual clock.
// `--screenshot FILE --frames N` renders N frames and writes the last as PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/RaceSim.h"
#include "content/Content.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "engine/ui/UiRenderer.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "ui/Screens.h"

namespace {

void Usage() {
  std::printf(
      "usage: korvanta [options]\n"
      "\n"
      "Korvanta, a portrait 3D racing game: hold the screen (mouse, touch or Space)\n"
      "to run, lift to stop. Reach the target before the others. Escape pauses.\n"
      "\n"
      "  --headless         run without a window, on the virtual clock\n"
      "  --frames N         stop after N frames (headless default: 600)\n"
      "  --screenshot FILE  render the frames (a hidden window; works with\n"
      "                     SDL_VIDEODRIVER=offscreen) and write the last one as PNG\n"
      "  --level N          start at level N (counting from 1; with --screenshot the\n"
      "                     player's own progress is left alone)\n"
      "  --play             press Play on the home screen once it is up\n"
      "  --data DIR         keep the player's progress in DIR\n"
      "                     (default: $XDG_DATA_HOME/korvanta or ~/.local/share/korvanta)\n"
      "  --seed S           seed of the game's random draws\n"
      "  --help             show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  long frames = -1;
  bool headless = false, pressPlay = false;
  std::string dataDir, screenshot;
  int level = 0;
  unsigned long long seed = 0;
  bool seeded = false;
  app::CommandLine cl(argc, argv, "korvanta");
  while (cl.Next()) {
    const std::string& a = cl.arg();
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--frames") {
      frames = long(cl.Number());
    } else if (a == "--screenshot") {
      screenshot = cl.Value();
    } else if (a == "--level") {
      level = int(cl.Number());
      if (level < 1) cl.Fail("--level counts from 1");
    } else if (a == "--play") {
      pressPlay = true;
    } else if (a == "--data") {
      dataDir = cl.Value();
    } else if (a == "--seed") {
      seed = (unsigned long long)cl.Number();
      seeded = true;
    } else {
      cl.Fail("unknown option '" + a + "'");
    }
  }

  // A screenshot run never touches the player's own progress.
  std::string tempData;
  if (!screenshot.empty() && dataDir.empty()) {
    char tmpl[] = "/tmp/korvanta-shot-XXXXXX";
    if (char* d = mkdtemp(tmpl)) tempData = dataDir = d;
  }
  engine::Prefs::Open(dataDir.empty() ? engine::Prefs::DefaultDirectory() : dataDir);
  if (level > 0) DataCache::CurrentLevel(level - 1);
  if (seeded) engine::Random::InitState(seed);

  bool windowed = false;
  if (!headless) {
    engine::WindowOptions opts;
    opts.hidden = !screenshot.empty();
    std::string why;
    if (auto platform = engine::Window::Open(opts, &why)) {
      engine::Application::SetPlatform(std::move(platform));
      windowed = true;
      engine::Runtime::GetSystem<engine::AudioSystem>().OpenDevice();
    } else if (screenshot.empty()) {
      // Without a display the game cannot be played by hand: a bot plays the level instead.
      std::printf("korvanta: no display (%s); playing a headless race with the bot instead\n", why.c_str());
      engine::Prefs::Close();
      sim::Options o;
      o.level = level > 0 ? level : 1;
      if (seeded) o.seed = seed;
      engine::Log::SetConsole(false);
      const sim::Result r = sim::RunLevel(o);
      std::fputs(sim::ToText(r).c_str(), stdout);
      return r.ok ? 0 : 1;
    } else {
      engine::Log::Info("korvanta: no display ({}); running headless instead", why);
    }
  }
  if (!screenshot.empty() && !windowed) {
    std::fprintf(stderr, "korvanta: --screenshot needs a GL context; try SDL_VIDEODRIVER=offscreen\n");
    return 1;
  }
  engine::Runtime::GetSystem<engine::Renderer>();
  engine::Runtime::GetSystem<engine::UiRenderer>();

  content::RegisterContent();
  engine::SceneManager::LoadScene(int(SceneId::Loading));

  if (frames <= 0) frames = windowed && screenshot.empty() ? 0 : 600;
  long ran = 0;
  int result = 0;
  bool pressed = false;
  while (!engine::Application::quitRequested() && (frames == 0 || ran < frames)) {
    engine::Platform& p = engine::Application::platform();
    p.PollEvents();
    engine::Input::BeginFrame();
    // Screenshots step the virtual clock so the same frame count shows the same moment.
    engine::Runtime::Frame(screenshot.empty() ? p.FrameSeconds() : engine::Time::kHeadlessFrame);
    ++ran;
    if (pressPlay && !pressed && engine::SceneManager::GetActiveScene().buildIndex() == int(SceneId::GameScene)) {
      if (UIManager* ui = UIManager::Instance(); ui && ui->homePanel && ui->homePanel->started()) {
        pressed = true;
        ui->homePanel->OnButtonPlay();
      }
    }
    if (!screenshot.empty() && ran == frames) {
      if (!engine::Screenshot::WritePng(screenshot)) result = 1;
      else engine::Log::Info("korvanta: wrote {}", screenshot);
    }
    p.Present();
  }
  if (!windowed) engine::Log::Info("korvanta: {} frames, {:.1f} s of game time", ran, double(ran) * engine::Time::kHeadlessFrame);
  engine::Runtime::Reset();
  engine::Application::Reset();
  engine::Prefs::Close();
  if (!tempData.empty()) std::filesystem::remove_all(tempData);
  return result;
}
