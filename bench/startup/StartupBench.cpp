// Cold start: `korvanta --screenshot` on the offscreen driver, a fresh
// process each time, to the first frame of the home screen (the game prints
// it, measured from its main, when KORVANTA_HOME_TIMING is set, then quits).
// The child runs on one core, the first this program may use (pin it with
// taskset). Reported as medians of the runs: the time from main (the
// benchmark's time) and the wall time from fork to the child's exit
// (dynamic linking and shutdown included). Never asserted.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
  bool ok = false;
  double wallMs = 0.0;  // fork to the child's exit (it quits after the home frame)
  double gameMs = 0.0;  // main to the home frame, as the game measured it
  long frame = 0;
};

int FirstAllowedCpu() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) return 0;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &cpus)) return i;
  return 0;
}

Run StartOnce() {
  Run out;
  const std::string stem = "/tmp/korvanta-bench-startup-" + std::to_string(getpid());
  const std::string shot = stem + ".png", log = stem + ".log";
  const int cpu = FirstAllowedCpu();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return out;
  if (pid == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof(one), &one);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("KORVANTA_HOME_TIMING", "exit", 1);
    // The log goes to a file: a reader woken by every line would share the core.
    if (!freopen("/dev/null", "w", stdout) || !freopen(log.c_str(), "w", stderr)) _exit(126);
    execl(KORVANTA_GAME_BINARY, KORVANTA_GAME_BINARY, "--screenshot", shot.c_str(), "--frames", "600",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  out.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (FILE* in = std::fopen(log.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, in)) {
      long frame = 0;
      double ms = 0.0;
      if (std::sscanf(line, "korvanta: home frame %ld at %lf ms", &frame, &ms) == 2) {
        out.gameMs = ms;
        out.frame = frame;
        out.ok = true;
      }
    }
    std::fclose(in);
  }
  std::remove(shot.c_str());
  std::remove(log.c_str());
  out.ok = out.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_ColdStartToHomeFrame(benchmark::State& state) {
  std::vector<double> wall, game;
  long frame = 0;
  for (auto _ : state) {
    const Run r = StartOnce();
    if (!r.ok) {
      state.SkipWithError("the game did not reach its home screen (no GL context here?)");
      return;
    }
    state.SetIterationTime(r.gameMs / 1000.0);
    wall.push_back(r.wallMs);
    game.push_back(r.gameMs);
    frame = r.frame;
  }
  state.counters["median_wall_ms"] = Median(wall);
  state.counters["median_from_main_ms"] = Median(game);
  state.counters["min_from_main_ms"] = game.empty() ? 0.0 : *std::min_element(game.begin(), game.end());
  state.counters["home_frame"] = double(frame);
}
BENCHMARK(BM_ColdStartToHomeFrame)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
