// A whole simulated race on the largest shipped level, as korvanta-sim plays
// it: how many times faster than real time it runs on one core, the peak
// memory of the process, and heap allocations per fixed step while the race
// runs (the target is none). KORVANTA_ALLOC_TRACE=1 prints the call sites
// of the race's allocations instead, for finding them.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "world/LevelData.h"

namespace {
size_t g_allocations = 0;
bool g_counting = false;
bool g_tracing = false;
bool g_inTrace = false;
constexpr int kTraceDepth = 12;
constexpr size_t kMaxTraces = 1 << 16;
void* g_traces[kMaxTraces][kTraceDepth];
size_t g_traceCount = 0;

void Trace() {
  if (g_inTrace || g_traceCount >= kMaxTraces) return;
  g_inTrace = true;
  void** slot = g_traces[g_traceCount++];
  std::memset(slot, 0, sizeof(void*) * kTraceDepth);
  backtrace(slot, kTraceDepth);
  g_inTrace = false;
}
}  // namespace

// Counting replacements of the global allocator. Kept out of line so the
// compiler does not pair an inlined malloc with a free it believes mismatched.
__attribute__((noinline)) void* operator new(size_t n) {
  if (g_counting) {
    ++g_allocations;
    if (g_tracing) Trace();
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](size_t n) { return operator new(n); }
__attribute__((noinline)) void* operator new(size_t n, std::align_val_t a) {
  if (g_counting) ++g_allocations;
  if (void* p = std::aligned_alloc(size_t(a), (n + size_t(a) - 1) / size_t(a) * size_t(a))) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

/// Counts from the start of the race until the player's result is decided,
/// so the boot, the count-down and the result screens stay out.
struct RaceMeter final : sim::Observer {
  bool running = false;
  double startGame = 0.0, gameSeconds = 0.0, wallSeconds = 0.0;
  Clock::time_point startWall;
  size_t allocations = 0, before = 0;

  void RaceStarted() override {
    running = true;
    startGame = engine::Time::timeAsDouble();
    startWall = Clock::now();
    before = g_allocations;
    g_counting = true;
  }
  void Frame() override {
    if (!running) return;
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->stateGame == StateGame::Playing) return;
    g_counting = false;
    running = false;
    allocations += g_allocations - before;
    gameSeconds += engine::Time::timeAsDouble() - startGame;
    wallSeconds += std::chrono::duration<double>(Clock::now() - startWall).count();
  }
};

void PrintTraces() {
  std::map<std::string, size_t> sites;
  for (size_t i = 0; i < g_traceCount; ++i) {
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
  for (size_t i = 0; i < std::min<size_t>(sorted.size(), 40); ++i)
    std::printf("%zu allocations from\n%s\n", sorted[i].first, sorted[i].second.c_str());
}

/// The shipped level with the most road pieces (then the most racers), counting from 1.
int LargestLevel() {
  AssetDataCache* list = AssetDataCache::Instance();
  int best = 1;
  size_t bestSize = 0;
  for (int i = 0; list && i < int(list->levelNames.size()); ++i) {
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

void BM_FullRace(benchmark::State& state) {
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  const int level = LargestLevel();
  sim::Options options;
  options.level = int(state.range(0)) > 0 ? int(state.range(0)) : level;
  options.player = sim::Policy::Bot;
  RaceMeter meter;
  double runGame = 0.0;
  int runs = 0;
  for (auto _ : state) {
    sim::Result r = sim::RunLevel(options, &meter);
    if (!r.ok) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    for (const sim::RoundResult& round : r.rounds) runGame += round.raceSeconds;
    ++runs;
  }
  const double steps = meter.gameSeconds / 0.02;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["race x realtime"] = meter.wallSeconds > 0 ? meter.gameSeconds / meter.wallSeconds : 0.0;
  state.counters["race game s"] = runs ? meter.gameSeconds / runs : 0.0;
  state.counters["allocs/step"] = steps > 0 ? double(meter.allocations) / steps : 0.0;
  state.counters["peak RSS MiB"] = double(usage.ru_maxrss) / 1024.0;
  state.SetLabel("level " + std::to_string(options.level));
  if (g_tracing) PrintTraces();
}
// 0 picks the largest level of the shipped list.
BENCHMARK(BM_FullRace)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const char* trace = std::getenv("KORVANTA_ALLOC_TRACE");
  g_tracing = trace && *trace == '1';
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
