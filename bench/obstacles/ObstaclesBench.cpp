// The course of every trap template in the catalogue (the simulator's
// --traps all), raced by the careful bot for a minute of game time: wall
// time per racing frame and per fixed step (the frame's whole cost shared
// over the fixed steps it ran, so an upper bound of the step itself; aim:
// under 150 us), and heap allocations per racing frame (aim: none). The
// boot, the count-down and the result screens stay out of the figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>

#include "../AllocationCounter.h"
#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "world/LevelData.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kSeconds = 60.0;

/// Times the frames between the start of the race and the timed run's end.
struct StepMeter final : sim::Observer {
  bool running = false;
  Clock::time_point last;
  double wallSeconds = 0.0, startGame = 0.0, gameSeconds = 0.0;
  size_t frames = 0, allocStart = 0, allocs = 0;

  void RaceStarted() override {
    running = true;
    startGame = engine::Time::timeAsDouble();
    allocStart = benchalloc::Count();
    benchalloc::Counting(true);
    last = Clock::now();
  }
  void Frame() override {
    if (!running) return;
    const Clock::time_point now = Clock::now();
    GameManager* gm = GameManager::Instance.get();
    // The timed run's last frame stops the race (and the meter with it).
    if (!gm || gm->stateGame != StateGame::Playing || engine::Time::timeAsDouble() - startGame > kSeconds - 0.1) {
      Stop();
      return;
    }
    wallSeconds += std::chrono::duration<double>(now - last).count();
    gameSeconds = engine::Time::timeAsDouble() - startGame;
    allocs = benchalloc::Count() - allocStart;
    ++frames;
    last = Clock::now();  // the meter's own work stays out
  }
  void Stop() {
    running = false;
    benchalloc::Counting(false);
  }
};

void BM_AllTrapsFixedStep(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  AssetDataCache::Unload();
  PrefabsCache::Unload();
  sim::Options o;
  o.trapCourse = "all";
  o.player = sim::Policy::Bot;
  o.runSeconds = kSeconds;
  o.wallSeconds = 600.0;
  double wall = 0.0, game = 0.0;
  size_t frames = 0, allocs = 0;
  int errors = 0;
  for (auto _ : state) {
    StepMeter meter;
    const sim::Result r = sim::RunLevel(o, &meter);
    meter.Stop();
    if (!r.ok) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    wall += meter.wallSeconds;
    game += meter.gameSeconds;
    frames += meter.frames;
    allocs += meter.allocs;
    errors += r.errorLines;
  }
  // 50 fixed steps per game second.
  const double steps = game / 0.02;
  state.counters["us/frame"] = frames ? wall * 1e6 / double(frames) : 0.0;
  state.counters["us/fixed step"] = steps > 0.0 ? wall * 1e6 / steps : 0.0;
  state.counters["allocs/frame"] = frames ? double(allocs) / double(frames) : 0.0;
  state.counters["error lines"] = errors;
  state.SetLabel("every trap template of the catalogue, careful bot, 60 s");
}
BENCHMARK(BM_AllTrapsFixedStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
