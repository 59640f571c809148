// Building the largest shipped level, and one fixed step of the course with
// three racers running on it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/Course.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TestWorld.h"
#include "engine/prefs/Prefs.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "world/MapManger.h"

using namespace engine;

namespace {

// The shipped level with the most pieces: three racers in round 1.
constexpr int kLargestLevel = 1;

// Templates are registered and the level is chosen before BuildCourse runs. GameManager::Instance
// is assigned by hand, on an object already made inactive. The level index counts from zero, as in
// the levels benchmark, so 1 is the second level.
struct Course {
  TestWorld world;
  MapManger* map = nullptr;
  Course() {
    content::RegisterCourseTemplates();
    content::RegisterRacerTemplates();
    GameObject* g = GameObject::Create("GameManager");
    g->SetActive(false);
    GameManager::Instance = g->AddComponent<GameManager>();
    DataCache::CurrentLevel(kLargestLevel);
    map = content::BuildCourse();
  }
};

// Runs before a Course is made. The folder is wiped before Prefs opens it, so nothing stored by an
// earlier run carries over.
void Setup() {
  Assets::SetRoot(KORVANTA_ASSET_DIR);
  const std::string dir = std::filesystem::temp_directory_path().string() + "/korvanta-bench-game";
  std::filesystem::remove_all(dir);
  Prefs::Open(dir);
  Log::SetConsole(false);
}

void BM_BuildLargestLevel(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    // Made and destroyed inside the loop, so the figure includes tearing the world down.
    Course c;
    benchmark::DoNotOptimize(c.map);
  }
}
BENCHMARK(BM_BuildLargestLevel)->Unit(benchmark::kMillisecond);

void BM_FixedStepThreeRacers(benchmark::State& state) {
  Setup();
  Course c;
  c.world.Frames(2);
  GameManager::Instance->stateGame = StateGame::Playing;
  c.map->player->Move();
  c.map->StartPlay();
  // Thirty frames after the start, so that timing begins with the race under way.
  c.world.Frames(30);
  for (auto _ : state) Runtime::Frame(Time::fixedDeltaTime());
}
BENCHMARK(BM_FixedStepThreeRacers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
