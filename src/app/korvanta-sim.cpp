// korvanta-sim: plays levels headless with the real game code on the
// virtual clock and prints what happened (see --help).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Args.h"
#include "app/RaceSim.h"
#include "app/SimReplay.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "world/LevelData.h"

namespace {

// A negative time stands for none and prints as "-"; the table at the end passes -1.0 for a level
// with no player racer. Otherwise it keeps two decimals, so 83.456 becomes "83.46".
std::string Time(double s) {
  if (s < 0.0) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", s);
  return b;
}

void Say(const std::string& msg) { std::fprintf(stderr, "korvanta-sim: %s\n", sim::Printable(msg).c_str()); }

}  // namespace

int main(int argc, char** argv) {
  const app::SimArgs args = app::ParseSimArgs(std::vector<std::string>(argv, argv + argc));
  if (args.help) {
    std::fputs(app::SimUsage().c_str(), stdout);
    return 0;
  }
  // Skipped when parsing has already failed, so the argument error is the one reported. The root
  // changes only after the folder passes the check.
  if (args.error.empty() && !args.assetsDir.empty()) {
    if (const std::string bad = app::CheckAssetFolder(args.assetsDir); !bad.empty()) {
      Say(bad);
      return 2;
    }
    engine::Assets::SetRoot(args.assetsDir);
  }
  if (!args.error.empty()) {
    std::fprintf(stderr, "korvanta-sim: %s (try --help)\n", sim::Printable(args.error).c_str());
    return 2;
  }
  sim::Options o = args.options;
  engine::Log::SetConsole(args.verbose);
  // The replay is read into o on top of the command line's options, before any of the modes below
  // takes its settings from o.
  if (!args.replayPath.empty()) {
    std::string error;
    if (!sim::ReadReplay(args.replayPath, o, error)) {
      Say(error);
      return 1;
    }
  }

  // A soak comes first and returns on every path, so all, json and recordPath have no effect with
  // it.
  if (args.soak > 0) {
    sim::SoakOptions so;
    so.races = args.soak;
    so.firstLevel = o.level;
    so.seed = o.seed;
    so.player = o.player;
    so.limitSeconds = o.limitSeconds;
    so.wallSecondsPerRace = o.wallSeconds;
    const sim::SoakResult r = sim::RunSoak(
        so, [&](const sim::SoakSample& s) { std::fprintf(stderr, "korvanta-sim: %s\n", sim::SoakLine(s).c_str()); });
    std::fprintf(
        stderr, "korvanta-sim: soak of %zu races: %.1f s of game time in %.1f s of real time: %.0fx real time\n",
        r.samples.size(), r.gameSeconds, r.wallSeconds, r.wallSeconds > 0.0 ? r.gameSeconds / r.wallSeconds : 0.0);
    if (!r.samples.empty()) std::printf("last: %s\n", sim::SoakLine(r.samples.back()).c_str());
    // A soak that stopped early fails here; the samples are searched for faults only when the run
    // got to its end.
    if (!r.ok) {
      Say("soak stopped: " + r.error);
      return 1;
    }
    const std::vector<std::string> faults = sim::SoakFaults(r.samples);
    for (const std::string& f : faults) Say("soak FAILED: " + f);
    if (!faults.empty()) return 1;
    std::printf("soak passed: %zu races, memory and counts bounded\n", r.samples.size());
    return 0;
  }

  if (!args.all) {
    const sim::Result r = sim::RunLevel(o);
    // Written before r.ok is looked at, so a failed race leaves a replay too. If the write fails,
    // the result is not printed.
    if (!args.recordPath.empty()) {
      if (const std::string error = sim::WriteReplay(args.recordPath, o, r); !error.empty()) {
        Say("no replay written: " + error);
        return 1;
      }
    }
    // JSON is printed for a failed race as well, the text form only for a good one; the error
    // itself goes to stderr either way.
    if (args.json)
      std::printf("%s\n", sim::ToJson(r).c_str());
    else if (r.ok)
      std::fputs(sim::ToText(r).c_str(), stdout);
    if (!r.ok) {
      Say(r.error);
      return 1;
    }
    // With a trap course set, error lines in the log fail a race that otherwise completed.
    if (!o.trapCourse.empty() && r.errorLines > 0) {
      Say(std::to_string(r.errorLines) + " error lines logged during the race; the first: " + r.firstErrorLine);
      return 1;
    }
    return 0;
  }

  const int count = sim::LevelCount();
  if (count == 0) {
    const std::string& problem = AssetDataCache::LoadProblem();
    Say(problem.empty() ? "the level list names no levels" : "the level list did not load: " + problem);
    return 1;
  }
  int failed = 0;
  double gameSeconds = 0.0, wallSeconds = 0.0;
  std::string jsonOut = "[";
  std::vector<sim::Result> results;
  // Levels count from 1. A failed level is counted and the loop goes on, so the table covers the
  // whole list. The loop itself changes nothing in o but level and rounds.
  for (int level = 1; level <= count; ++level) {
    std::fprintf(stderr, "korvanta-sim: level %d of %d...\n", level, count);
    o.level = level;
    o.rounds = true;
    results.push_back(sim::RunLevel(o));
    const sim::Result& r = results.back();
    gameSeconds += r.gameSeconds;
    wallSeconds += r.wallSeconds;
    if (!r.ok) {
      ++failed;
      Say("level " + std::to_string(level) + ": " + r.error);
    }
    if (args.json) jsonOut += (level > 1 ? ",\n" : "\n") + sim::ToJson(r);
  }
  if (args.json) {
    std::printf("%s\n]\n", jsonOut.c_str());
  } else {
    std::printf("%-6s %-22s %-6s %-12s %-6s %8s %6s %6s\n", "level", "asset", "rounds", "result", "place", "finish",
                "downs", "coins");
    for (const sim::Result& r : results) {
      const std::string name = sim::Printable(r.levelName);
      if (!r.ok) {
        std::printf("%-6d %-22s FAILED: %s\n", r.level, name.c_str(), sim::Printable(r.error).c_str());
        continue;
      }
      // The row shows the last round, so a result with ok set must hold at least one.
      const sim::RoundResult& last = r.rounds.back();
      const sim::RacerResult* you = nullptr;
      for (const auto& x : last.racers)
        if (x.isPlayer) you = &x;
      // Without a player racer, or with place 0, the place shows as "-". Coins are the gain: 150
      // in total with 120 before prints 30.
      std::printf("%-6d %-22s %-6zu %-12s %-6s %8s %6d %6d\n", r.level, name.c_str(), r.rounds.size(),
                  last.state.c_str(), you && you->place ? std::to_string(you->place).c_str() : "-",
                  Time(you ? you->finishTime : -1.0).c_str(), you ? you->knockDowns : 0, r.totalCoins - r.coinsBefore);
    }
  }
  // On stderr, so the table and the JSON stay equal for equal seeds.
  std::fprintf(stderr, "korvanta-sim: %.1f s of game time in %.3f s of real time: %.0fx real time\n", gameSeconds,
               wallSeconds, wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0);
  if (failed) {
    std::fprintf(stderr, "korvanta-sim: %d of %d levels did not complete\n", failed, count);
    return 1;
  }
  return 0;
}
