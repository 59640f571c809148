// A whole simulated race, as korvanta-sim plays it, on the largest shipped
// level and on a long 40-piece course written for the bench: how many times
// faster than real time it runs on one core (the long course should come
// close to the short one: a step costs what moves, not what stands), the
// peak memory of the process, and heap allocations per ordinary racing frame
// (the target is none) and on the frame that decides the result (which may
// allocate: screens open). KORVANTA_ALLOC_TRACE=1 also prints the call sites
// of the allocations, ordinary frames and the finish frame apart.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../AllocationCounter.h"
#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "world/LevelData.h"

namespace {
bool g_tracing = false;
bool g_inTrace = false;
constexpr int kTraceDepth = 20;
constexpr size_t kMaxTraces = 1 << 16;
void* g_traces[kMaxTraces][kTraceDepth];
bool g_traceFinish[kMaxTraces];  // taken on the finish frame
size_t g_traceCount = 0;

__attribute__((noinline)) void Trace() {
  if (g_inTrace || g_traceCount >= kMaxTraces) return;
  g_inTrace = true;
  g_traceFinish[g_traceCount] = false;
  void** slot = g_traces[g_traceCount++];
  std::memset(slot, 0, sizeof(void*) * kTraceDepth);
  backtrace(slot, kTraceDepth);
  g_inTrace = false;
}
}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

/// Counts from the start of the race until the player's result is decided,
/// so the boot, the count-down and the result screens stay out. The frame
/// that decides the result is counted apart from the ordinary ones.
struct RaceMeter final : sim::Observer {
  bool running = false;
  double startGame = 0.0, gameSeconds = 0.0, wallSeconds = 0.0;
  Clock::time_point startWall;
  size_t frameStart = 0, traceStart = 0;
  size_t ordinaryAllocs = 0, ordinaryFrames = 0, finishAllocs = 0, finishFrames = 0;

  void RaceStarted() override {
    running = true;
    startGame = engine::Time::timeAsDouble();
    startWall = Clock::now();
    frameStart = benchalloc::Count();
    traceStart = g_traceCount;
    benchalloc::Counting(true);
  }
  void Frame() override {
    if (!running) return;
    const size_t inFrame = benchalloc::Count() - frameStart;
    frameStart = benchalloc::Count();
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->stateGame == StateGame::Playing) {
      ordinaryAllocs += inFrame;
      ++ordinaryFrames;
      traceStart = g_traceCount;
      return;
    }
    benchalloc::Counting(false);
    running = false;
    finishAllocs += inFrame;
    ++finishFrames;
    for (size_t i = traceStart; i < g_traceCount; ++i) g_traceFinish[i] = true;
    gameSeconds += engine::Time::timeAsDouble() - startGame;
    wallSeconds += std::chrono::duration<double>(Clock::now() - startWall).count();
  }
};

void PrintTraces(bool finish) {
  std::map<std::string, size_t> sites;
  for (size_t i = 0; i < g_traceCount; ++i) {
    if (g_traceFinish[i] != finish) continue;
    // Frame 0 is Trace, 1 operator new; the caller chain follows.
    char** names = backtrace_symbols(g_traces[i] + 2, kTraceDepth - 2);
    std::string key;
    for (int k = 0; k < kTraceDepth - 2 && names; ++k)
      if (g_traces[i][k + 2]) key += std::string("    ") + names[k] + "\n";
    std::free(names);
    ++sites[key];
  }
  std::vector<std::pair<size_t, std::string>> sorted;
  for (auto& [k, n] : sites) sorted.emplace_back(n, k);
  std::sort(sorted.rbegin(), sorted.rend());
  std::printf("== allocations on %s\n", finish ? "the finish frame" : "ordinary racing frames");
  for (size_t i = 0; i < std::min<size_t>(sorted.size(), 40); ++i)
    std::printf("%zu allocations from\n%s\n", sorted[i].first, sorted[i].second.c_str());
}

/// The shipped level with the most road pieces (then the most racers), counting from 1.
int LargestLevel() {
  // Registers the content first: a list read before the templates exist
  // counts every level as broken until it is unloaded.
  const int count = sim::LevelCount();
  AssetDataCache* list = AssetDataCache::Instance();
  int best = 1;
  size_t bestSize = 0;
  for (int i = 0; list && i < count; ++i) {
    const LevelData* d = list->GetLevelData(i);
    if (!d) continue;
    const size_t size = d->roadFollows.size() * 4 + size_t(d->numCharacter);
    if (size > bestSize) {
      bestSize = size;
      best = i + 1;
    }
  }
  return best;
}

/// Plays `level` a few times and reports the meter's figures.
void Race(benchmark::State& state, int level, const std::string& label) {
  sim::Options options;
  options.level = level;
  options.player = sim::Policy::Bot;
  RaceMeter meter;
  int runs = 0, knockDowns = 0;
  for (auto _ : state) {
    sim::Result r = sim::RunLevel(options, &meter);
    if (!r.ok) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    if (r.rounds.empty() || r.rounds[0].racers.empty()) {
      state.SkipWithError("the race produced no result");
      return;
    }
    for (const sim::RacerResult& racer : r.rounds[0].racers) knockDowns += racer.knockDowns;
    ++runs;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["race x realtime"] = meter.wallSeconds > 0 ? meter.gameSeconds / meter.wallSeconds : 0.0;
  state.counters["race game s"] = runs ? meter.gameSeconds / runs : 0.0;
  state.counters["allocs/frame"] =
      meter.ordinaryFrames ? double(meter.ordinaryAllocs) / double(meter.ordinaryFrames) : 0.0;
  state.counters["finish allocs"] = meter.finishFrames ? double(meter.finishAllocs) / double(meter.finishFrames) : 0.0;
  // Knocked-down racers simulate their ragdolls: a course with more of them costs more per step.
  state.counters["knock-downs"] = runs ? double(knockDowns) / runs : 0.0;
  state.counters["peak RSS MiB"] = double(usage.ru_maxrss) / 1024.0;
  state.SetLabel(label);
  if (g_tracing) {
    PrintTraces(false);
    PrintTraces(true);
    g_traceCount = 0;
  }
}

void UseAssets(const std::string& root) {
  engine::Assets::SetRoot(root);
  AssetDataCache::Unload();
  PrefabsCache::Unload();
}

void BM_FullRace(benchmark::State& state) {
  UseAssets(KORVANTA_ASSET_DIR);
  const int level = int(state.range(0)) > 0 ? int(state.range(0)) : LargestLevel();
  Race(state, level, "level " + std::to_string(level));
}
// 0 picks the largest level of the shipped list; 2 is a short early level,
// 85 and 87 the longest races (87 with the most knock-downs).
BENCHMARK(BM_FullRace)
    ->Arg(0)
    ->Arg(2)
    ->Arg(85)
    ->Arg(87)
    ->Arg(3)
    ->Arg(13)
    ->Arg(27)
    ->Arg(71)
    ->Arg(99)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// What `korvanta-sim --all` reports: every shipped level with its rounds,
// each run's set-up (data folder, stores, scenes) and tear-down included.
void BM_AllLevelsWithStartUp(benchmark::State& state) {
  const int count = sim::LevelCount();
  double game = 0, wall = 0;
  for (auto _ : state)
    for (int level = 1; level <= count; ++level) {
      sim::Options o;
      o.level = level;
      o.rounds = true;
      const sim::Result r = sim::RunLevel(o);
      game += r.gameSeconds;
      wall += r.wallSeconds;
    }
  state.counters["x realtime"] = wall > 0 ? game / wall : 0.0;
  state.counters["levels"] = count;
}
BENCHMARK(BM_AllLevelsWithStartUp)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A course of `pieces` road pieces in the shipped level format: straights
/// with curves turning right and left in turn, a junction trigger on every
/// joint, a lifting hammer on every third straight (as dense as on level 2),
/// a checkpoint every few pieces and three racers.
nlohmann::json LongCourse(int pieces, bool hammers) {
  using nlohmann::json;
  constexpr float kStraight = 30.0f, kRadius = 15.0f;
  constexpr float kDeg = 3.14159265f / 180.0f;
  auto placement = [](float x, float z, float heading) {
    return json{{"position", {x, 0.0f, z}}, {"rotation", {0.0f, heading, 0.0f}}};
  };
  json roads = json::array(), traps = json::array(), revive = json::array();
  float x = 0.0f, z = 0.0f, heading = 0.0f;
  bool nextRight = true;
  int straights = 0;
  for (int i = 0; i < pieces; ++i) {
    // Two straights between curves; never two curves the same way running.
    const bool curve = i % 3 == 1;
    const int id = !curve ? 0 : (nextRight ? 2 : 1);
    json road = placement(x, z, heading);
    road["idRoad"] = id;
    roads.push_back(road);
    if (i > 0) {
      json t = placement(x, z, heading);
      t["idTrap"] = 2;  // the junction trigger onto this piece
      traps.push_back(t);
    }
    const float fx = std::sin(heading * kDeg), fz = std::cos(heading * kDeg);
    const float rx = std::cos(heading * kDeg), rz = -std::sin(heading * kDeg);
    if (hammers && !curve && ++straights % 3 == 0) {
      json t = placement(x + fx * kStraight * 0.5f, z + fz * kStraight * 0.5f, heading);
      t["idTrap"] = 13;  // a hammer lifting off the middle of the straight
      traps.push_back(t);
    }
    if (i % 5 == 0) {
      json c = placement(x + fx * 3.0f, z + fz * 3.0f, heading);
      c["indexRoad"] = i;
      c["rangeRevive"] = 0.1f;
      revive.push_back(c);
    }
    if (!curve) {
      x += fx * kStraight;
      z += fz * kStraight;
    } else {
      const float side = nextRight ? 1.0f : -1.0f;
      x += fx * kRadius + side * rx * kRadius;
      z += fz * kRadius + side * rz * kRadius;
      heading += side * 90.0f;
      nextRight = !nextRight;
    }
  }
  json level;
  level["numCharacter"] = 3;
  level["startPosPlayer"] = 0.03f;
  level["startRoad"] = json{{"position", {0.0f, 0.0f, -4.0f}}};
  level["roadFollows"] = roads;
  level["traps"] = traps;
  level["revivePos"] = revive;
  level["target"] = placement(x, z, heading);
  level["cameraStates"] = json::array({json{{"position", {0.0f, 0.0f, 28.0f}},
                                            {"rotate", {20, 30, 0}},
                                            {"distance", 9},
                                            {"screenX", 0.5},
                                            {"screenY", 0.6}}});
  return level;
}

/// The shipped asset folder with its level list swapped for one long course.
std::string WriteLongCourseAssets(int pieces, bool hammers) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("korvanta-bench-course-" + std::to_string(pieces));
  fs::remove_all(dir);
  fs::create_directories(dir / "levels");
  for (const auto& e : fs::directory_iterator(KORVANTA_ASSET_DIR))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
  std::ofstream(dir / "levels" / "course_long.json") << LongCourse(pieces, hammers).dump(1);
  std::ofstream(dir / "AssetDataCache.json") << nlohmann::json{{"levels", {"levels/course_long"}}}.dump(1);
  return dir.string();
}

void BM_FullRaceLongCourse(benchmark::State& state) {
  const int pieces = int(state.range(0));
  const bool hammers = state.range(1) != 0;
  UseAssets(WriteLongCourseAssets(pieces, hammers));
  Race(state, 1, std::to_string(pieces) + "-piece course" + (hammers ? "" : ", no hammers"));
  UseAssets(KORVANTA_ASSET_DIR);
}
// With hammers (the plausible course), and without: then only the course's
// size differs from level 2, which should cost (almost) nothing per step.
BENCHMARK(BM_FullRaceLongCourse)->Args({40, 1})->Args({40, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const char* trace = std::getenv("KORVANTA_ALLOC_TRACE");
  g_tracing = trace && *trace == '1';
  benchalloc::OnCount(g_tracing ? Trace : nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
