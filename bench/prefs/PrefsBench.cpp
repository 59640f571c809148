// Settings store latency: durable writes (one fsync'd commit each), reads
// through the cached statements, and opening an existing store at launch.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"

using engine::SettingsStore;

namespace {

std::string FreshDir(const char* name) {
  const auto dir = std::filesystem::path(KORVANTA_BENCH_TMP) / "prefs" / name;
  std::filesystem::remove_all(dir);
  return dir.string();
}

// A store shaped like a player's: a few dozen keys of each kind.
void Fill(SettingsStore& s) {
  for (int i = 0; i < 64; ++i) s.SetInt("STATESKIN" + std::to_string(i), i % 3);
  s.SetInt("CURRENT_LEVEL", 12);
  s.SetInt("TOTALCOINS", 3400);
  s.SetFloat("VOLUMEXFECT", 0.5f);
  s.SetString("NAME_PLAYER", "Player");
}

void BM_SetInt(benchmark::State& state) {
  SettingsStore s;
  s.Open(FreshDir("set_int"));
  Fill(s);
  int i = 0;
  for (auto _ : state) s.SetInt("TOTALCOINS", ++i);
}
BENCHMARK(BM_SetInt)->UseRealTime();

void BM_SetString(benchmark::State& state) {
  SettingsStore s;
  s.Open(FreshDir("set_string"));
  Fill(s);
  int i = 0;
  for (auto _ : state) s.SetString("LastDayPlay", "2024-06-" + std::to_string(++i % 30));
}
BENCHMARK(BM_SetString)->UseRealTime();

// The same write without the disk: what the SQL itself costs.
void BM_SetInt_InMemory(benchmark::State& state) {
  engine::Log::SetConsole(false);
  SettingsStore s;
  s.Open("");
  engine::Log::SetConsole(true);
  Fill(s);
  int i = 0;
  for (auto _ : state) s.SetInt("TOTALCOINS", ++i);
}
BENCHMARK(BM_SetInt_InMemory);

void BM_GetInt(benchmark::State& state) {
  SettingsStore s;
  s.Open(FreshDir("get_int"));
  Fill(s);
  for (auto _ : state) benchmark::DoNotOptimize(s.GetInt("STATESKIN31"));
}
BENCHMARK(BM_GetInt);

void BM_GetInt_Missing(benchmark::State& state) {
  SettingsStore s;
  s.Open(FreshDir("get_missing"));
  Fill(s);
  for (auto _ : state) benchmark::DoNotOptimize(s.GetInt("STATESKIN999", 0));
}
BENCHMARK(BM_GetInt_Missing);

void BM_GetFloat(benchmark::State& state) {
  SettingsStore s;
  s.Open(FreshDir("get_float"));
  Fill(s);
  for (auto _ : state) benchmark::DoNotOptimize(s.GetFloat("VOLUMEXFECT"));
}
BENCHMARK(BM_GetFloat);

void BM_GetString(benchmark::State& state) {
  SettingsStore s;
  s.Open(FreshDir("get_string"));
  Fill(s);
  for (auto _ : state) benchmark::DoNotOptimize(s.GetString("NAME_PLAYER"));
}
BENCHMARK(BM_GetString);

// Launch cost: open, integrity check, statement preparation.
void BM_Open(benchmark::State& state) {
  const std::string dir = FreshDir("open");
  {
    SettingsStore s;
    s.Open(dir);
    Fill(s);
  }
  for (auto _ : state) {
    SettingsStore s;
    benchmark::DoNotOptimize(s.Open(dir));
  }
}
BENCHMARK(BM_Open)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
