// Frames of the busiest shipped level (89: the most traps and decorations)
// under Mesa's software renderer at 540x960 on two threads, everything on:
// sky, fog, water, the sun's shadow map and the toy shading, its racers
// running. Reports the median and the worst frame over the run and the draw
// calls of the main pass and of the shadow pass. `shadows:0` is the same run
// without the shadow map, for its cost.
// Targets (design): worst frame at most 16.7 ms; at most 60 draws in the
// main pass and 80 with the shadow pass.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchWindow.h"
#include "content/Backdrop.h"
#include "content/Course.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "world/MapManger.h"

using namespace engine;

namespace {

constexpr int kBusiestLevel = 89;

using benchwindow::BenchWindow;

void BM_BusiestLevelFrame(benchmark::State& state) {
  if (!BenchWindow()) {
    state.SkipWithError("no GL context");
    return;
  }
  Assets::SetRoot(KORVANTA_ASSET_DIR);
  const std::string dir = std::filesystem::temp_directory_path().string() + "/korvanta-bench-level";
  std::filesystem::remove_all(dir);
  Prefs::Open(dir);
  TestWorld world;
  Graphics::SetAvailable(true);
  content::RegisterCourseTemplates();
  content::RegisterRacerTemplates();
  content::BuildBackdrop();
  GameObject* g = GameObject::Create("GameManager");
  g->SetActive(false);
  GameManager::Instance = g->AddComponent<GameManager>();
  DataCache::CurrentLevel(kBusiestLevel - 1);
  MapManger* map = content::BuildCourse();
  Renderer& renderer = Runtime::GetSystem<Renderer>();
  world.Frames(2);
  // The backdrop turns them on; the second run shows what they cost.
  renderer.settings().shadows = state.range(0) != 0;
  GameManager::Instance->stateGame = StateGame::Playing;
  map->player->Move();
  map->StartPlay();
  world.Frames(30);
  glFinish();

  std::vector<double> ms;
  ms.reserve(4096);
  int mainDraws = 0, shadowDraws = 0, triangles = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    world.Frames(1);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const RenderStats& s = renderer.stats();
    mainDraws = std::max(mainDraws, s.drawCalls - s.shadowDrawCalls);
    shadowDraws = std::max(shadowDraws, s.shadowDrawCalls);
    triangles = std::max(triangles, s.triangles);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["medianMs"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
  state.counters["worstMs"] = ms.empty() ? 0.0 : ms.back();
  // On a shared machine the worst frame is often another process's; the
  // 99th percentile tells such a spike from a steady cost.
  state.counters["p99Ms"] = ms.empty() ? 0.0 : ms[ms.size() * 99 / 100];
  state.counters["mainDrawsMax"] = mainDraws;
  state.counters["allDrawsMax"] = mainDraws + shadowDraws;
  state.counters["trianglesMax"] = triangles;
  Graphics::SetAvailable(false);
}
// Ten seconds of the race at 60 frames a second.
BENCHMARK(BM_BusiestLevelFrame)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("shadows")
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
