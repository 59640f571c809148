// Peak resident memory of `korvanta --screenshot --play --level 2` on the
// offscreen driver (a swap that never blocks), run as a child process pinned
// to two cores with two rasteriser threads, as on CI: there the software
// renderer falls behind the CPU, and only the frames-in-flight bound keeps
// queued frames from piling up. Reported for 100 frames and for the long
// run; the two should be about equal (flat from frame 100 on).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct RunResult {
  bool ok = false;
  double peakMiB = 0.0;
  double seconds = 0.0;
};

RunResult RunGame(long frames) {
  RunResult out;
  const std::string shot = "/tmp/korvanta-bench-shot-" + std::to_string(getpid()) + ".png";
  const std::string frameArg = std::to_string(frames);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return out;
  if (pid == 0) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(0, &cpus);
    CPU_SET(1, &cpus);
    sched_setaffinity(0, sizeof(cpus), &cpus);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execl(KORVANTA_GAME_BINARY, KORVANTA_GAME_BINARY, "--screenshot", shot.c_str(), "--frames", frameArg.c_str(),
          "--play", "--level", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return out;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::remove(shot.c_str());
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.peakMiB = double(usage.ru_maxrss) / 1024.0;
  return out;
}

void BM_ScreenshotRunPeakMemory(benchmark::State& state) {
  const long frames = long(state.range(0));
  RunResult last;
  for (auto _ : state) {
    last = RunGame(frames);
    if (!last.ok) {
      state.SkipWithError("the game did not run (no GL context here?)");
      return;
    }
  }
  state.counters["peak RSS MiB"] = last.peakMiB;
  state.counters["frames"] = double(frames);
  state.counters["ms/frame"] = 1000.0 * last.seconds / double(frames);
}
BENCHMARK(BM_ScreenshotRunPeakMemory)->Arg(100)->Arg(1500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
