// Cold start: `korvanta --screenshot` on the offscreen driver, a fresh
// process each time, from fork to the first frame of the home screen (the
// game prints it when KORVANTA_HOME_TIMING is set, then quits). The child
// runs on one core, the first this program may use (pin it with taskset).
// Reported as the median of the runs: the wall
// time from fork (dynamic linking included) and the game's own figure
// from main. Never asserted.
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
  double wallMs = 0.0;  // fork to the home frame's line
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
  int fds[2];
  if (pipe(fds) != 0) return out;
  const std::string shot = "/tmp/korvanta-bench-startup-" + std::to_string(getpid()) + ".png";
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
    close(fds[0]);
    dup2(fds[1], 2);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execl(KORVANTA_GAME_BINARY, KORVANTA_GAME_BINARY, "--screenshot", shot.c_str(), "--frames", "600",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  char line[512];
  while (in && std::fgets(line, sizeof line, in)) {
    long frame = 0;
    double ms = 0.0;
    if (std::sscanf(line, "korvanta: home frame %ld at %lf ms", &frame, &ms) == 2) {
      out.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      out.gameMs = ms;
      out.frame = frame;
      out.ok = true;
    }
  }
  if (in) std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  std::remove(shot.c_str());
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
    state.SetIterationTime(r.wallMs / 1000.0);
    wall.push_back(r.wallMs);
    game.push_back(r.gameMs);
    frame = r.frame;
  }
  state.counters["median_wall_ms"] = Median(wall);
  state.counters["median_from_main_ms"] = Median(game);
  state.counters["min_wall_ms"] = wall.empty() ? 0.0 : *std::min_element(wall.begin(), wall.end());
  state.counters["home_frame"] = double(frame);
}
BENCHMARK(BM_ColdStartToHomeFrame)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
