// The shipped levels' costs: building each level as the game does it (the
// game scene reloaded with the level stored: the old course torn down, the
// new one laid, its racers dressed, first frame's starts), reporting the
// slowest level in ms (the aim is under 5 ms); and a whole race on the
// longest level (most road pieces) as the simulator plays it, reporting how
// many times faster than real time it runs on one core (the aim is 500x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/RaceSim.h"
#include "app/TempFolder.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "services/AnalyticsService.h"
#include "world/LevelData.h"
#include "world/MapManger.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = engine::Time::kHeadlessFrame;

void UseShippedAssets() {
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  AssetDataCache::Unload();
  PrefabsCache::Unload();
}

/// The shipped level with the most road pieces, counting from 1.
int LongestLevel() {
  const int count = sim::LevelCount();
  AssetDataCache* list = AssetDataCache::Instance();
  int best = 1;
  size_t most = 0;
  for (int i = 0; list && i < count; ++i)
    if (const LevelData* d = list->GetLevelData(i); d && d->roadFollows.size() > most) {
      most = d->roadFollows.size();
      best = i + 1;
    }
  return best;
}

void BM_BuildEachLevel(benchmark::State& state) {
  engine::Log::SetConsole(false);
  UseShippedAssets();
  std::string why;
  const std::string dir = app::MakeRunFolder("korvanta-bench", &why);
  if (dir.empty()) {
    state.SkipWithError(("no data folder: " + why).c_str());
    return;
  }
  engine::Prefs::Open(dir);
  AnalyticsService::Initialize(dir);
  engine::Application::Reset();
  engine::Runtime::Reset();
  content::RegisterContent();
  AssetDataCache* list = AssetDataCache::Instance();
  const int count = list ? list->count() : 0;
  engine::SceneManager::LoadScene(int(SceneId::Loading));
  for (int i = 0; i < 600 && engine::SceneManager::GetActiveScene().buildIndex() != int(SceneId::GameScene); ++i)
    engine::Runtime::Frame(kFrame);
  if (count == 0 || engine::SceneManager::GetActiveScene().buildIndex() != int(SceneId::GameScene)) {
    state.SkipWithError("the game scene did not come up");
    return;
  }
  // Per level, the quickest of the runs: the build's own cost, not the machine's hiccups.
  std::vector<double> best(size_t(count), 1e9);
  for (auto _ : state) {
    for (int level = 0; level < count; ++level) {
      DataCache::CurrentLevel(level);
      const auto t0 = Clock::now();
      engine::SceneManager::LoadScene(int(SceneId::GameScene));
      engine::Runtime::Frame(kFrame);  // the old scene goes, the new one is built
      engine::Runtime::Frame(kFrame);  // its starts
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      best[size_t(level)] = std::min(best[size_t(level)], ms);
      if (!MapManger::Instance || MapManger::Instance->curLevel != level) {
        state.SkipWithError(("level " + std::to_string(level + 1) + " was not built").c_str());
        return;
      }
    }
  }
  int slowest = 0;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    sum += best[size_t(i)];
    if (best[size_t(i)] > best[size_t(slowest)]) slowest = i;
  }
  state.counters["slowest ms"] = best[size_t(slowest)];
  state.counters["slowest level"] = slowest + 1;
  state.counters["mean ms"] = sum / count;
  state.counters["levels"] = count;
  engine::Runtime::Reset();
  engine::Application::Reset();
  AnalyticsService::Shutdown();
  engine::Prefs::Close();
  app::RemoveFolder(dir);
}
BENCHMARK(BM_BuildEachLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Game and wall time from the start of the race to its result.
struct RaceClock final : sim::Observer {
  bool running = false;
  double startGame = 0.0, game = 0.0, wall = 0.0;
  Clock::time_point startWall;
  void RaceStarted() override {
    running = true;
    startGame = engine::Time::timeAsDouble();
    startWall = Clock::now();
  }
  void Frame() override {
    if (!running || (GameManager::Instance && GameManager::Instance->stateGame == StateGame::Playing)) return;
    running = false;
    game += engine::Time::timeAsDouble() - startGame;
    wall += std::chrono::duration<double>(Clock::now() - startWall).count();
  }
};

void BM_RaceOnTheLongestLevel(benchmark::State& state) {
  engine::Log::SetConsole(false);
  UseShippedAssets();
  sim::Options o;
  o.level = LongestLevel();
  RaceClock clock;
  for (auto _ : state) {
    const sim::Result r = sim::RunLevel(o, &clock);
    if (!r.ok) {
      state.SkipWithError(r.error.c_str());
      return;
    }
  }
  state.counters["x realtime"] = clock.wall > 0.0 ? clock.game / clock.wall : 0.0;
  state.counters["race game s"] = clock.game / double(state.iterations());
  state.SetLabel("level " + std::to_string(o.level));
}
BENCHMARK(BM_RaceOnTheLongestLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
