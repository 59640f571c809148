// What one analytics event costs the frame that logs it: on a log already at
// its cap (every append also drops the oldest row), and while another
// connection holds the file's write lock (events queue; one short wait per
// second).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "services/AnalyticsService.h"

namespace {

std::string FreshDir(const char* name) {
  const auto dir = std::filesystem::path(KORVANTA_BENCH_TMP) / "analytics" / name;
  std::filesystem::remove_all(dir);
  return dir.string();
}

void FillToCap(const std::string& dir) {
  AnalyticsService::Initialize(dir);
  std::vector<AnalyticsEvent> batch(EventLog::kDefaultMaxEvents, AnalyticsEvent{"GAME_CompleteLevel_12", 0});
  AnalyticsService::Log()->Append(batch, nullptr);
}

void BM_LogEvent_AtCap(benchmark::State& state) {
  const std::string dir = FreshDir("at_cap");
  FillToCap(dir);
  for (auto _ : state) AnalyticsService::LogEvent("ADS_VideoReward_Admob");
  state.counters["rows"] = double(AnalyticsService::Log()->Count());
  AnalyticsService::Shutdown();
}
BENCHMARK(BM_LogEvent_AtCap)->UseRealTime();

void BM_LogEvent_WhileFileHeld(benchmark::State& state) {
  const std::string dir = FreshDir("held");
  FillToCap(dir);
  sqlite3* other = nullptr;
  sqlite3_open((std::filesystem::path(dir) / EventLog::kFileName).c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  engine::Log::SetConsole(false);
  for (auto _ : state) {
    AnalyticsService::LogEvent("ADS_VideoReward_Admob");
    // Held for the whole run: the queue's cap, not the file, bounds memory.
    if (AnalyticsService::PendingCount() >= AnalyticsService::kMaxPending) {
      state.PauseTiming();
      AnalyticsService::Shutdown();
      AnalyticsService::Initialize(dir);
      state.ResumeTiming();
    }
  }
  engine::Log::SetConsole(true);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  AnalyticsService::Shutdown();
}
BENCHMARK(BM_LogEvent_WhileFileHeld)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
