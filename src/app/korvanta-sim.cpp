// korvanta-sim: plays levels headless with the real game code on the
// virtual clock and prints what happened (see --help).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "app/RaceSim.h"
#include "engine/core/Log.h"

namespace {

void Usage() {
  std::printf(
      "usage: korvanta-sim --level N [--rounds] [--seed S] [--player hold|bot|idle] [--json] [--limit SECONDS]\n"
      "       korvanta-sim --all [--seed S] [--player hold|bot|idle] [--json] [--limit SECONDS]\n"
      "\n"
      "Plays Korvanta levels headless, with the game's own code on the virtual clock,\n"
      "and reports each racer's place, finish time, knock-downs and coins, the game's\n"
      "resulting state and the coin total. The player's data is kept in a temporary\n"
      "folder: your own progress is never touched.\n"
      "\n"
      "  --level N        the level to play, counting from 1\n"
      "  --all            every level of the level list, as a table\n"
      "  --rounds         also play the second round when the first leads to one\n"
      "  --seed S         seed of the game's random draws (default 1); equal seeds give equal runs\n"
      "  --player P       hold: always pressing; bot: waits for traps like a careful\n"
      "                   player (default); idle: never presses\n"
      "  --json           print JSON instead of text\n"
      "  --limit SECONDS  game seconds a race may take (default 180)\n"
      "  --verbose        show the game's log\n"
      "  --help           show this text\n"
      "\n"
      "Exit status: 0 when every run completed; 1 when a level is missing, broken or\n"
      "does not finish within the limit; 2 for a bad command line.\n");
}

std::string Time(double s) {
  if (s < 0.0) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", s);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  sim::Options o;
  bool all = false, json = false, verbose = false, haveLevel = false;
  app::CommandLine cl(argc, argv, "korvanta-sim");
  while (cl.Next()) {
    const std::string& a = cl.arg();
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--level") {
      o.level = int(cl.Number());
      haveLevel = true;
      if (o.level < 1) cl.Fail("--level counts from 1");
    } else if (a == "--all") {
      all = true;
    } else if (a == "--rounds") {
      o.rounds = true;
    } else if (a == "--seed") {
      o.seed = (unsigned long long)cl.Number();
    } else if (a == "--player") {
      const std::string p = cl.Value();
      if (!sim::ParsePolicy(p, o.player)) cl.Fail("--player is hold, bot or idle, not '" + p + "'");
    } else if (a == "--json") {
      json = true;
    } else if (a == "--limit") {
      o.limitSeconds = double(cl.Number());
      if (o.limitSeconds <= 0) cl.Fail("--limit must be positive");
    } else if (a == "--verbose") {
      verbose = true;
    } else {
      cl.Fail("unknown option '" + a + "'");
    }
  }
  if (all == haveLevel) cl.Fail("give either --level N or --all");
  engine::Log::SetConsole(verbose);

  if (!all) {
    const sim::Result r = sim::RunLevel(o);
    if (json)
      std::printf("%s\n", sim::ToJson(r).c_str());
    else if (r.ok)
      std::fputs(sim::ToText(r).c_str(), stdout);
    if (!r.ok) {
      std::fprintf(stderr, "korvanta-sim: %s\n", r.error.c_str());
      return 1;
    }
    return 0;
  }

  const int count = sim::LevelCount();
  if (count == 0) {
    std::fprintf(stderr, "korvanta-sim: the level list is empty or missing\n");
    return 1;
  }
  int failed = 0;
  std::string jsonOut = "[";
  std::vector<sim::Result> results;
  for (int level = 1; level <= count; ++level) {
    std::fprintf(stderr, "korvanta-sim: level %d of %d...\n", level, count);
    o.level = level;
    o.rounds = true;
    results.push_back(sim::RunLevel(o));
    const sim::Result& r = results.back();
    if (!r.ok) {
      ++failed;
      std::fprintf(stderr, "korvanta-sim: level %d: %s\n", level, r.error.c_str());
    }
    if (json) jsonOut += (level > 1 ? ",\n" : "\n") + sim::ToJson(r);
  }
  if (json) {
    std::printf("%s\n]\n", jsonOut.c_str());
  } else {
    std::printf("%-6s %-22s %-6s %-12s %-6s %8s %6s %6s\n", "level", "asset", "rounds", "result", "place", "finish",
                "downs", "coins");
    for (const sim::Result& r : results) {
      if (!r.ok) {
        std::printf("%-6d %-22s FAILED: %s\n", r.level, r.levelName.c_str(), r.error.c_str());
        continue;
      }
      const sim::RoundResult& last = r.rounds.back();
      const sim::RacerResult* you = nullptr;
      for (const auto& x : last.racers)
        if (x.isPlayer) you = &x;
      std::printf("%-6d %-22s %-6zu %-12s %-6s %8s %6d %6d\n", r.level, r.levelName.c_str(), r.rounds.size(),
                  last.state.c_str(), you && you->place ? std::to_string(you->place).c_str() : "-",
                  Time(you ? you->finishTime : -1.0).c_str(), you ? you->knockDowns : 0, r.totalCoins - r.coinsBefore);
    }
  }
  if (failed) {
    std::fprintf(stderr, "korvanta-sim: %d of %d levels did not complete\n", failed, count);
    return 1;
  }
  return 0;
}
