// korvanta: the game. Starts at the loading scene in a window when a display
// is there; otherwise it says so and a bot plays one race headless.
// `--screenshot FILE --frames N` renders N frames and writes the last as PNG.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Args.h"
#include "app/Display.h"
#include "app/RaceSim.h"
#include "app/TempFolder.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderFrameHooks.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/UiRenderer.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "services/AnalyticsService.h"
#include "services/CrashReporter.h"
#include "services/DailyReward.h"
#include "services/DailyRewardsWindow.h"
#include "ui/Screens.h"
#include "world/LevelData.h"

namespace {

void Say(const std::string& msg) { std::fprintf(stderr, "korvanta: %s\n", sim::Printable(msg).c_str()); }

// Without a display a bot plays the level instead. It plays on a data folder
// of its own: the bot's coins and levels are not the player's to keep, and a
// run that nobody watched must not change what the next real start shows.
int BotRace(const app::GameArgs& a, const std::string& why) {
  std::printf("korvanta: no display (%s); a bot plays a headless race instead, your saved progress is left alone\n",
              sim::Printable(why).c_str());
  std::fflush(stdout);
  sim::Options o;
  o.level = a.level > 0 ? a.level : 1;
  if (a.seeded) o.seed = a.seed;
  engine::Log::SetConsole(false);
  const sim::Result r = sim::RunLevel(o);
  std::fputs(sim::ToText(r).c_str(), stdout);
  return r.ok ? 0 : 1;
}

// Start-up timing: with KORVANTA_HOME_TIMING set, the first frame of the game
// scene with the loading screen gone (the home screen) prints "korvanta: home frame F at T ms" (since main) to
// stderr; set to "exit", the game also quits after that frame. bench_startup
// reads it.
struct HomeTiming {
  const char* mode = std::getenv("KORVANTA_HOME_TIMING");
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool done = false;

  void AfterFrame(int64_t frame) {
    if (!mode || done || engine::SceneManager::GetActiveScene().buildIndex() != int(SceneId::GameScene)) return;
    // The home screen's set is up (on a day with a reward the calendar is in front of it).
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->homePanel || !ui->homePanel->started()) return;
    if (LoadingPanel::Instance && LoadingPanel::Instance->gameObject()->activeInHierarchy()) return;
    done = true;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "korvanta: home frame %lld at %.2f ms\n", static_cast<long long>(frame), ms);
    std::fflush(stderr);
    if (std::strcmp(mode, "exit") == 0) engine::Application::Quit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  HomeTiming homeTiming;
  const app::GameArgs a = app::ParseGameArgs(std::vector<std::string>(argv, argv + argc));
  if (a.help) {
    std::fputs(app::GameUsage().c_str(), stdout);
    return 0;
  }
  if (!a.error.empty()) {
    Say(a.error + " (try --help)");
    return 2;
  }
  if (!a.assetsDir.empty()) {
    if (const std::string bad = app::CheckAssetFolder(a.assetsDir); !bad.empty()) {
      Say(bad);
      return 2;
    }
    engine::Assets::SetRoot(a.assetsDir);
  }
  // Before the level list is first read: it is checked against the registered templates.
  content::RegisterContent();
  // Checked before the store is opened: a level past the list would be saved
  // as the player's current level and strand every later start.
  if (a.level > 0) {
    AssetDataCache* list = AssetDataCache::Instance();
    const int count = list ? list->count() : 0;
    if (a.level > count) {
      const std::string& problem = AssetDataCache::LoadProblem();
      Say("--level " + std::to_string(a.level) + ": the level list holds " + std::to_string(count) + " playable level" +
          (count == 1 ? "" : "s") + (problem.empty() ? "" : " (" + problem + ")"));
      return 2;
    }
  }

  bool windowed = false;
  if (!a.headless) {
    const app::DisplayEnv env = app::CurrentDisplayEnv();
    // A screenshot's window is hidden anyway, so it may take whatever driver SDL finds.
    if (a.screenshot.empty() && !app::HasDisplay(env)) return BotRace(a, app::NoDisplayReason(env));
    engine::WindowOptions opts;
    opts.hidden = !a.screenshot.empty();
    // A screenshot steps the virtual clock as fast as it can render; only a
    // window someone watches waits for the display.
    opts.paceFrames = a.screenshot.empty();
    std::string why;
    if (auto platform = engine::Window::Open(opts, &why)) {
      engine::Application::SetPlatform(std::move(platform));
      engine::Application::SetFrameHooks(std::make_unique<engine::RenderFrameHooks>());
      windowed = true;
      engine::Runtime::GetSystem<engine::AudioSystem>().OpenDevice();
    } else if (a.screenshot.empty()) {
      return BotRace(a, why);
    } else {
      Say("--screenshot needs a GL context (" + why + "); try SDL_VIDEODRIVER=offscreen");
      return 1;
    }
  }

  // A screenshot run never touches the player's own progress.
  std::string dataDir = a.dataDir, tempData;
  if (!a.screenshot.empty() && dataDir.empty()) {
    app::SweepStaleFolders("korvanta-shot");
    std::string why;
    tempData = dataDir = app::MakeRunFolder("korvanta-shot", &why);
    if (tempData.empty()) {
      Say("no data folder for the screenshot run: " + why);
      return 1;
    }
  }
  const std::string dataFolder = dataDir.empty() ? engine::Prefs::DefaultDirectory() : dataDir;
  // First, so that a crash while opening the store is reported too. Both
  // live beside the store and log their own failure; the game runs on.
  CrashReporter::Install(dataFolder);
  engine::Prefs::Open(dataFolder);
  AnalyticsService::Initialize(dataFolder);
  if (a.level > 0) DataCache::CurrentLevel(a.level - 1);
  // Every launch draws afresh (the theme of the first race, the AI's patience)
  // unless a seed is asked for, which replays a run exactly.
  engine::Random::InitState(a.seeded ? a.seed : uint64_t(std::random_device{}()) << 32 ^ std::random_device{}());

  engine::Runtime::GetSystem<engine::Renderer>();
  engine::Runtime::GetSystem<engine::UiRenderer>();
  engine::SceneManager::LoadScene(int(SceneId::Loading));

  const std::string& screenshot = a.screenshot;
  engine::RunOptions run;
  run.frames = a.frames > 0 ? a.frames : windowed && screenshot.empty() ? 0 : 600;
  // Screenshots step the virtual clock so the same frame count shows the same moment.
  run.virtualClock = !screenshot.empty();
  int result = 0;
  bool pressed = false;
  run.afterFrame = [&](int64_t frame) {
    homeTiming.AfterFrame(frame);
    if (a.pressPlay && !pressed && engine::SceneManager::GetActiveScene().buildIndex() == int(SceneId::GameScene)) {
      UIManager* ui = UIManager::Instance();
      // A daily reward waiting comes up over the home screen first: wait for the
      // calendar, close its window (claiming nothing), then Play.
      DailyRewards* calendar = ui ? ui->DailyRewardCalendar() : nullptr;
      auto* daily = calendar ? calendar->gameObject()->GetComponent<DailyRewardsWindow>() : nullptr;
      const bool calendarDone = !calendar || (calendar->started() && !(daily && daily->PressThrough()));
      if (calendarDone && ui && ui->homePanel && ui->homePanel->started()) {
        pressed = true;
        ui->homePanel->OnButtonPlay();
      }
    }
    if (!screenshot.empty() && frame == run.frames) {
      if (!engine::Screenshot::WritePng(screenshot))
        result = 1;
      else
        engine::Log::Info("korvanta: wrote {}", screenshot);
    }
  };
  const int64_t ran = engine::Application::Run(run);
  if (!windowed)
    engine::Log::Info("korvanta: {} frames, {:.1f} s of game time", ran, double(ran) * engine::Time::kHeadlessFrame);
  engine::Runtime::Reset();
  engine::Application::Reset();
  AnalyticsService::Shutdown();
  engine::Prefs::Close();
  CrashReporter::Uninstall();
  if (!tempData.empty()) app::RemoveFolder(tempData);
  return result;
}
