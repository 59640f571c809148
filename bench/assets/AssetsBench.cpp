// Reading data assets: time and peak heap of reading and parsing a file at
// the size cap (the worst a file can cost) and a shipped level.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "engine/assets/Assets.h"

namespace {
std::atomic<size_t> gLive{0}, gPeak{0};

void Track(size_t n) {
  const size_t now = gLive.fetch_add(n) + n;
  size_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

// GCC sees the malloc behind the replaced new and the free behind the
// replaced delete and takes them for a mismatch; they are one pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Sized allocations record their size in a header so that delete can subtract it.
void* operator new(size_t n) {
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  Track(n);
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  gLive.fetch_sub(*reinterpret_cast<size_t*>(base));
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {
using engine::Assets;

std::string Folder() {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/korvanta-bench-assets";
  std::filesystem::create_directories(dir);
  return dir;
}

// Worst case for the tree: the smallest values, as many as fit ("0,").
const std::string& NumbersAtCap() {
  static const std::string path = [] {
    const std::string p = Folder() + "/numbers.json";
    std::ofstream f(p);
    f << '[';
    for (size_t i = 0; i + 4 < Assets::kMaxFileBytes / 2; ++i) f << "0,";
    f << "0]";
    return p;
  }();
  return path;
}

void ReadAndParse(benchmark::State& state, const std::string& path) {
  size_t bytes = 0;
  for (auto _ : state) {
    gPeak = gLive.load();
    const size_t before = gLive.load();
    auto text = Assets::ReadFile(path);
    if (!text) {
      state.SkipWithError("read failed");
      return;
    }
    bytes = text->size();
    auto j = Assets::ParseJson(*text, path);
    benchmark::DoNotOptimize(j);
    state.counters["peak_heap_MB"] = double(gPeak.load() - before) / (1024.0 * 1024.0);
  }
  state.counters["file_KB"] = double(bytes) / 1024.0;
  state.counters["peak_per_file_byte"] = state.counters["peak_heap_MB"] * 1024.0 * 1024.0 / double(bytes);
}

void BM_ParseNumbersAtCap(benchmark::State& state) { ReadAndParse(state, NumbersAtCap()); }
BENCHMARK(BM_ParseNumbersAtCap)->Unit(benchmark::kMillisecond);

void BM_ParseShippedLevel(benchmark::State& state) {
  ReadAndParse(state, std::string(KORVANTA_ASSET_DIR) + "/levels/level_002.json");
}
BENCHMARK(BM_ParseShippedLevel)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
