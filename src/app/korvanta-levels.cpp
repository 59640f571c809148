// korvanta-levels: generates the level list, checks levels against the
// format's invariants, and plays them headless with the careful bot and
// the careless "hold" player (see --help).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/Args.h"
#include "app/CommandLine.h"
#include "app/LevelTool.h"
#include "app/RaceSim.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "world/LevelData.h"

namespace {

// The generator's play check: the simulator seed it plays with, and how
// many tries a level gets.
constexpr uint64_t kCheckSeed = 1;
// The first writing of a level counts as a try, so attempt numbers run from 0 to 15.
constexpr int kMaxAttempts = 16;

// The numbers quoted here are plain text. The 103 levels, the 16 tries and simulator seed 1 repeat
// `count` in main, kMaxAttempts and kCheckSeed, and have to be changed together with them.
const char* kUsage = R"(korvanta-levels: makes, checks and plays Korvanta's levels.

usage:
  korvanta-levels validate [FILES...]
      Checks levels (default: every level the level list names) against the
      format's invariants: the game's own reader and limits, the template
      indices and kinds, the road chain joining end to start with a road-change
      trigger at every joint, a checkpoint before the first trap, checkpoints
      on their roads, traps on or beside a road, the target on the last road.
      Prints "file: field 'name': reason" for each fault; exit 1 on any.
  korvanta-levels play [--all | N...] [--jobs J] [--seed S] [--table FILE]
      Plays levels (numbers from 1) in the headless simulator, once with the
      careful bot and once with the "hold" policy (a careless player), in J
      processes at a time (default: one per core). A level fails when the
      bot does not reach the target or the race lasts under 15 s or over
      120 s of game time. --table writes the summary table (Markdown).
  korvanta-levels generate [--count N] [--seed S] [--out DIR] [--jobs J] [--no-check]
      Writes N levels (default 103) to levels/level_NNN.json and their list
      to AssetDataCache.json, built from the templates of the loaded
      catalogue. Each level is then played as play plays it (simulator
      seed 1, J processes at a time); one that fails is made again from
      the seed's stream until it passes (at most 16 tries; --no-check
      skips the play). The same seed gives the same files. Without --out
      they go to the asset folder in use: --assets DIR, else the build's
      assets/ (which rebuilds the shipped levels). --out DIR writes them to
      DIR instead, which must not be the build's assets/ under any name
      (leave out --out for that), with the other asset files of the folder
      in use, so that --assets DIR plays them; DIR is made when missing,
      and in one that exists those files are replaced and nothing else is
      touched.

  korvanta-levels pieces
      Lists the road pieces and traps of the catalogue as the generator sees them.

options:
  --assets DIR   the asset folder to use (default: the build's assets/)
  --help         this text

A file or folder option given an empty value is refused (exit 2), as is
any other bad command line.
)";

// Messages go to stderr, which keeps stdout for results such as fault lines and the play table.
void Say(const std::string& msg) { std::fprintf(stderr, "korvanta-levels: %s\n", sim::Printable(msg).c_str()); }

// The first call registers the content and reads the catalogue; later calls return the same
// object, or null again without repeating the message. Play and Generate call it before they start
// any process, so the child processes inherit the loaded state.
const levels::Catalogue* LoadCatalogue() {
  static levels::Catalogue cat;
  static bool done = false;
  if (done) return cat.ok ? &cat : nullptr;
  done = true;
  content::RegisterContent();
  const PrefabsCache* prefabs = PrefabsCache::Instance();
  if (!prefabs) {
    Say("the template catalogue did not load: " + PrefabsCache::LoadProblem());
    return nullptr;
  }
  cat = levels::ReadCatalogue(*prefabs);
  if (!cat.ok) Say(cat.problem);
  return cat.ok ? &cat : nullptr;
}

// Every fault of one level file, as "file: field 'f': reason" lines.
std::vector<std::string> ValidateFile(const std::string& path, const levels::Catalogue& cat, LevelData* out = nullptr) {
  std::string error;
  auto text = engine::Assets::ReadFile(path, &error);
  if (!text) return {error};
  auto json = engine::Assets::ParseJson(*text, path, &error);
  if (!json) return {error};
  auto level = engine::Assets::Read<LevelData>(*json, path, &error);
  if (!level) return {error};
  std::vector<std::string> faults;
  // A level that fails the game's own check is not examined further, so CheckLevel can count on
  // the limits that check enforces.
  if (std::string why = ValidateLevel(*level, PrefabsCache::Instance()); !why.empty()) {
    // The game's check names the asset it was given; the tool names the file.
    faults.push_back(path + ": " + why);
    return faults;
  }
  for (const levels::Fault& f : levels::CheckLevel(*level, cat))
    faults.push_back(fmt::format("{}: field '{}': {}", path, f.field, f.reason));
  // Filled even when CheckLevel found faults, so a caller has to test the returned list before
  // using the level, as Play does.
  if (out) *out = std::move(*level);
  return faults;
}

// Reads the level list as plain JSON and gives the path of each name in list order. On failure
// `problem` holds the reason and the result is empty; an empty result with no problem means the
// list itself is empty.
std::vector<std::string> ListedFiles(std::string* problem) {
  std::vector<std::string> files;
  auto json = engine::Assets::LoadJson("AssetDataCache", problem);
  if (!json) return files;
  if (!json->contains("levels") || !(*json)["levels"].is_array()) {
    *problem = engine::Assets::PathOf("AssetDataCache") + ": field 'levels': not a list";
    return files;
  }
  for (const auto& n : (*json)["levels"])
    if (n.is_string()) files.push_back(engine::Assets::PathOf(n.get<std::string>()));
  return files;
}

// The catalogue as the tool reads it: what the generator can build from.
int Pieces() {
  const levels::Catalogue* cat = LoadCatalogue();
  if (!cat) return 1;
  for (size_t i = 0; i < cat->roads.size(); ++i) {
    const levels::PieceShape& p = cat->roads[i];
    std::string states;
    for (const std::string& s : p.states) states += " " + s;
    std::printf("roads[%zu] %-22s length %6.1f exit [%.2f %.2f %.2f] turn %6.1f%s%s%s%s%s\n", i, p.name.c_str(),
                p.length, p.exit.x, p.exit.y, p.exit.z, p.turn, p.plain ? " plain" : "",
                p.leavesRoad ? " leaves-road" : "", p.ridesObject ? " rides" : "", p.shiftsLane ? " lane" : "",
                states.c_str());
  }
  for (size_t i = 0; i < cat->traps.size(); ++i) {
    const levels::TrapShape& t = cat->traps[i];
    std::printf("traps[%zu] %-22s %s%s size [%.2f %.2f %.2f] layer %d tag '%s'\n", i, t.name.c_str(),
                t.isTrap ? ("trap, family " + t.family).c_str() : "trigger", t.moves ? ", moves" : "",
                t.max.x - t.min.x, t.max.y - t.min.y, t.max.z - t.min.z, t.layer, t.tag.c_str());
  }
  return 0;
}

// Checks the given files, or the listed ones when none are given. Fault lines go to stdout and the
// closing count to stderr; one bad file does not stop the others from being checked.
int Validate(const std::vector<std::string>& given) {
  const levels::Catalogue* cat = LoadCatalogue();
  if (!cat) return 1;
  std::vector<std::string> files = given;
  if (files.empty()) {
    std::string problem;
    files = ListedFiles(&problem);
    if (!problem.empty()) {
      Say(problem);
      return 1;
    }
  }
  int bad = 0;
  // Depends on the catalogue alone, so it runs once before the files, and a problem here fails the
  // command even when every level passes.
  if (const std::string framing = levels::CheckStartFraming(*cat); !framing.empty()) {
    std::printf("%s\n", framing.c_str());
    ++bad;
  }
  for (const std::string& f : files) {
    const auto faults = ValidateFile(f, *cat);
    if (!faults.empty()) ++bad;
    for (const std::string& line : faults) std::printf("%s\n", sim::Printable(line).c_str());
  }
  std::fprintf(stderr, "korvanta-levels: %zu level files checked, %d with faults\n", files.size(), bad);
  return bad ? 1 : 0;
}

// Counts the player's knock-downs and race time as it goes, so a careless
// run that never gets to the end still tells how often it fell.
struct Falls : sim::Observer {
  // Falls, not frames spent down: it rises only on the frame where `down` turns from false to
  // true.
  int downs = 0;
  int frames = 0;
  bool down = false;
  void Frame() override;
};

// One level's two runs, in a child process; the row comes back as one text line.
std::string PlayOne(int level, uint64_t seed) {
  sim::Options o;
  o.level = level;
  o.seed = seed;
  // The bot may run ten seconds past the longest race the rules allow, so a race that is slightly
  // too long can still end and be reported with its real time.
  o.limitSeconds = levels::kMaxRaceSeconds + 10.0;
  o.wallSeconds = 120.0;
  o.player = sim::Policy::Bot;
  const sim::Result bot = sim::RunLevel(o);
  // The second run keeps the same level and seed and changes only the player and the time limit,
  // so the two results describe the same level under the same draws.
  o.player = sim::Policy::Hold;
  o.limitSeconds = levels::kMaxRaceSeconds;
  Falls falls;
  const sim::Result hold = sim::RunLevel(o, &falls);
  // Points into `bot`, which has to outlive it. It stays null when the run failed or its first
  // round holds no player, and the row then carries zeros and a time of -1.
  const sim::RacerResult* b = nullptr;
  if (bot.ok && !bot.rounds.empty())
    for (const auto& x : bot.rounds[0].racers)
      if (x.isPlayer) b = &x;
  std::ostringstream s;
  // The field order is a contract with ParseRow. For example "7 1 1 2 41.5 0 1 3 38.2" is level 7,
  // bot run valid, finished, second place, 41.5 seconds, no falls, then the hold run valid with 3
  // falls in 38.2 seconds. The error text goes last because it may contain spaces.
  s << level << ' ' << (b ? 1 : 0) << ' ' << (b && b->finishTime >= 0.0 ? 1 : 0) << ' ' << (b ? b->place : 0) << ' '
    << (b ? bot.rounds[0].raceSeconds : -1.0) << ' ' << (b ? b->knockDowns : 0) << ' ' << (falls.frames > 0 ? 1 : 0)
    << ' ' << falls.downs << ' ' << falls.frames * engine::Time::kHeadlessFrame << ' ' << sim::Printable(bot.error);
  return s.str();
}

void Falls::Frame() {
  PlayerController* p = PlayerController::Instance.get();
  GameManager* gm = GameManager::Instance.get();
  // Frames outside the race itself, such as the countdown, do not count, so `frames` times the
  // frame length is the careless player's race time.
  if (!p || !gm || gm->stateGame != StateGame::Playing) return;
  ++frames;
  // Compares with the previous frame's state, so a fall lasting many frames counts once: alive,
  // down, down, alive, down gives 2.
  const bool now = p->curStateAlive == StateAlive::Die;
  if (now && !down) ++downs;
  down = now;
}

// Reads back the nine numbers PlayOne writes, in the same order, and takes whatever is left of the
// line as the process's message. It does not judge the race; JudgePlay does that on the result.
levels::PlayRow ParseRow(const std::string& line) {
  levels::PlayRow r;
  std::istringstream s(line);
  int botOk = 0, fin = 0, holdOk = 0;
  s >> r.level >> botOk >> fin >> r.botPlace >> r.botSeconds >> r.botDowns >> holdOk >> r.holdDowns >> r.holdSeconds;
  r.botOk = botOk;
  r.botFinished = fin;
  r.holdOk = holdOk;
  std::string rest;
  std::getline(s, rest);
  // Reading the last number stops in front of the separating space, which is not part of the
  // message.
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  if (!s && line.empty())
    r.failure = "the level's process gave no result";
  else if (!rest.empty())
    r.failure = rest;
  return r;
}

// A row as read back, with the rules' verdict in `failure` (the process's
// own message kept only when the rules fail it).
levels::PlayRow Judged(const std::string& line) {
  levels::PlayRow row = ParseRow(line);
  const std::string why = levels::JudgePlay(row);
  row.failure = why.empty() ? "" : (row.failure.empty() ? why : row.failure);
  return row;
}

// Plays `todo` (level numbers of the loaded list), `jobs` processes at a
// time; each level's row line by level number. `failed` counts the levels
// that break the rules. False when no process could be started.
bool PlayLevels(const std::vector<int>& todo, int jobs, uint64_t seed, std::map<int, std::string>& lines, int& failed) {
  // A forked child gets a copy of the stdio buffers. Emptying them first means no child holds
  // pending output that could be printed a second time.
  std::fflush(nullptr);
  std::map<pid_t, std::pair<int, int>> running;  // pid -> (level, read end)
  size_t next = 0, played = 0;
  failed = 0;
  auto progress = [&] {
    std::fprintf(stderr, "\rkorvanta-levels: played %zu of %zu levels, %d failed   ", played, todo.size(), failed);
  };
  while (next < todo.size() || !running.empty()) {
    // Tops the running processes up to `jobs`; after that the outer loop waits for one to end
    // before it comes back here to start another.
    while (next < todo.size() && int(running.size()) < jobs) {
      int fds[2];
      if (pipe(fds) != 0) {
        Say("cannot make a pipe");
        return false;
      }
      const int level = todo[next++];
      const pid_t pid = fork();
      if (pid == 0) {
        // The child plays its level, sends one line through the pipe and ends without returning to
        // the loop. Whatever the game changes in memory stays in this process, so each level
        // starts from the parent's state.
        close(fds[0]);
        const std::string line = PlayOne(level, seed) + "\n";
        size_t off = 0;
        while (off < line.size()) {
          // A write may take only part of the line, so the rest is offered again. On an error the
          // child gives up and the parent works with what has arrived.
          const ssize_t w = write(fds[1], line.data() + off, line.size() - off);
          if (w <= 0) break;
          off += size_t(w);
        }
        close(fds[1]);
        // Leaves without running exit handlers, static destructors or a stdio flush, all of which
        // belong to the parent's copy of the program.
        _exit(0);
      }
      // The parent has to drop its write end before reading, because a pipe reports its end only
      // once every write end is closed. Doing it before the next fork also keeps later children
      // from inheriting it.
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        Say("cannot start a process");
        return false;
      }
      running[pid] = {level, fds[0]};
    }
    int status = 0;
    // Takes whichever child ends first, so results arrive in any order; the pid leads back to the
    // level and its pipe.
    const pid_t done = waitpid(-1, &status, 0);
    auto it = running.find(done);
    if (it == running.end()) continue;
    // The row is read only after its process has ended. That works because one short line fits in
    // the pipe's buffer; a child that wrote more than the buffer holds would block and never end,
    // so rows must stay short.
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(it->second.second, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(it->second.second);
    // A child that crashed before writing gets a row made up here, with the same nine fields and
    // then the message, so ParseRow reads it like any other and the rules see a bot that did not
    // run.
    if (text.empty())
      text = fmt::format("{} 0 0 0 -1 0 0 0 0 the level's process ended without a result (status {})", it->second.first,
                         status);
    lines[it->second.first] = text.substr(0, text.find('\n'));
    // Judged here only for the count and the progress line; the callers judge the stored rows
    // again to get the reasons.
    if (!Judged(lines[it->second.first]).failure.empty()) ++failed;
    ++played;
    running.erase(it);
    progress();
  }
  std::fprintf(stderr, "\n");
  return true;
}

// Plays the levels, prints a row for each and writes the table if asked. Returns 2 for a level
// number outside the list and 1 when loading, playing or writing fails or a level breaks the
// rules.
int Play(const std::vector<int>& wanted, bool all, int jobs, uint64_t seed, const std::string& tablePath) {
  const levels::Catalogue* cat = LoadCatalogue();
  if (!cat) return 1;
  const int count = sim::LevelCount();
  if (count == 0) {
    Say("the level list did not load: " + AssetDataCache::LoadProblem());
    return 1;
  }
  std::vector<int> todo = wanted;
  if (all)
    for (int i = 1; i <= count; ++i) todo.push_back(i);
  // Every number is checked before the first process starts, so a wrong one costs no playing time.
  for (int n : todo)
    if (n < 1 || n > count) {
      Say(fmt::format("level {} is not in the level list ({} levels)", n, count));
      return 2;
    }
  std::map<int, std::string> lines;
  int failed = 0;
  if (!PlayLevels(todo, jobs, seed, lines, failed)) return 1;

  std::vector<levels::PlayRow> rows;
  std::string problem;
  const std::vector<std::string> files = ListedFiles(&problem);
  std::printf("%-6s %-8s %-10s %-6s %9s %6s %12s  %s\n", "level", "racers", "bot", "place", "time", "downs",
              "hold downs", "result");
  // The map is ordered by level, so the rows print in level order whatever order the processes
  // ended in. A level given twice is played twice but has one row.
  for (const auto& [level, line] : lines) {
    levels::PlayRow row = ParseRow(line);
    // JudgePlay's verdict replaces the process's message in the row, so the message is saved first
    // and added behind the verdict. Without a verdict it is not shown.
    const std::string why = row.failure;
    row.failure = levels::JudgePlay(row);
    if (!row.failure.empty() && !why.empty()) row.failure += ": " + why;
    if (size_t(level - 1) < files.size()) {
      LevelData data;
      // The description is filled in only for a level that validates; otherwise the row keeps its
      // default contents.
      if (ValidateFile(files[size_t(level - 1)], *cat, &data).empty()) row.contents = levels::Describe(data, *cat);
      row.asset = files[size_t(level - 1)];
    }
    std::printf("%-6d %-8s %-10s %-6s %9.2f %6d %12d  %s\n", level,
                row.contents.bonus ? "bonus" : std::to_string(row.contents.racers).c_str(),
                row.botFinished ? "finished" : "unfinished", row.botPlace ? std::to_string(row.botPlace).c_str() : "-",
                row.botSeconds, row.botDowns, row.holdDowns, row.failure.empty() ? "ok" : row.failure.c_str());
    rows.push_back(std::move(row));
  }
  // The table is written before the failure count decides the exit code, so a run with failed
  // levels still leaves its table.
  if (!tablePath.empty()) {
    std::ofstream out(tablePath);
    out << "# The shipped levels\n\n"
           "Written by `korvanta-levels play --all --table docs/levels.md` (simulator seed "
        << seed
        << "): per level the racers (bonus: the player alone), the traps by family, the movement states of its pieces "
           "(SetParent: a ride on a moving object; ChangeOffset: a lane change), the course length in world units, "
           "the careful bot's result and race time, and the knock-downs of a careless player who holds on all the way "
           "(per minute of its race).\n\n"
        << levels::SummaryTable(rows);
    if (!out) {
      Say("cannot write " + tablePath);
      return 1;
    }
  }
  if (failed) {
    Say(fmt::format("{} of {} levels failed", failed, todo.size()));
    return 1;
  }
  return 0;
}

// The asset folder `out` gets every file of the folder in use but the
// level list and the levels, so that `--assets out` plays what is
// generated there. Files of the same name are replaced; nothing else in
// `out` is touched.
bool CompleteAssetFolder(const std::string& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path from = engine::Assets::Root();
  // Generating into the folder in use needs no copying, and the loop below would try to copy each
  // file onto itself.
  if (fs::equivalent(from, out, ec)) return true;
  // Looks at the top level only. The levels folder is a directory and so is passed over, and the
  // list is skipped by name because Generate writes its own.
  for (const auto& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file() || e.path().filename() == "AssetDataCache.json") continue;
    fs::copy_file(e.path(), fs::path(out) / e.path().filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      Say(fmt::format("cannot copy {} to {}: {}", e.path().string(), out, ec.message()));
      return false;
    }
  }
  // A folder that cannot be opened gives a loop with no turns and leaves the reason in `ec`, so
  // this is where that case is reported.
  if (ec) Say(fmt::format("cannot read the asset folder {}: {}", from.string(), ec.message()));
  return !ec;
}

// Writes level `i` (0-based) at its try `attempt`; its faults as lines.
std::vector<std::string> WriteLevel(const levels::Catalogue& cat, const std::string& out, int i, int count,
                                    uint64_t seed, int attempt) {
  levels::GenerateOptions o;
  o.count = count;
  o.seed = seed;
  o.attempt = attempt;
  // The index counts from 0 and the file name from 1: index 0 gives level_001.json and index 41
  // gives level_042.json. A later attempt writes over the same file.
  const std::string path = fmt::format("{}/levels/level_{:03d}.json", out, i + 1);
  // The unnamed stream is closed when this statement ends, so the file is complete on disk before
  // ValidateFile reads it back.
  std::ofstream(path) << levels::LevelJson(levels::GenerateLevel(cat, i, o));
  return ValidateFile(path, cat);
}

// Works in two stages: it writes and validates every level and the list, then plays them and
// replaces those that fail. Any validation fault ends the command with 1, in either stage, since a
// new try is meant for levels that are well formed but play badly.
int Generate(int count, uint64_t seed, std::string out, bool check, int jobs) {
  const levels::Catalogue* cat = LoadCatalogue();
  if (!cat) return 1;
  if (out.empty()) out = engine::Assets::Root();
  std::error_code ec;
  std::filesystem::create_directories(out + "/levels", ec);
  if (!CompleteAssetFolder(out)) return 1;
  // The current try of each level, at index level - 1. It has to last across the rounds below, so
  // that each rewrite asks for the next try and not one that already failed.
  std::vector<int> attempts(size_t(count), 0);
  std::string list = "{\n  \"levels\": [\n";
  int bad = 0;
  for (int i = 0; i < count; ++i) {
    for (const std::string& f : WriteLevel(*cat, out, i, count, seed, 0)) {
      std::printf("%s\n", f.c_str());
      ++bad;
    }
    // Listed names carry no .json ending. The comma is left out after the last entry, as JSON
    // requires.
    list += fmt::format("    \"levels/level_{:03d}\"{}\n", i + 1, i + 1 < count ? "," : "");
  }
  std::ofstream(out + "/AssetDataCache.json") << list << "  ]\n}\n";
  std::fprintf(stderr, "korvanta-levels: generated %d levels\n", count);
  if (bad) {
    Say(fmt::format("{} faults in the generated levels", bad));
    return 1;
  }
  if (!check) return 0;

  // Each level is played as `play` plays it; one that fails is made again
  // at its next try, until every level passes or a level runs out of tries.
  // Every try is a function of the seed alone, so the list is too.
  engine::Assets::SetRoot(out);
  std::vector<int> todo;
  for (int i = 1; i <= count; ++i) todo.push_back(i);
  for (int round = 0; !todo.empty(); ++round) {
    // Comes before PlayLevels forks, because the children start from this process's memory and
    // would inherit a list loaded earlier.
    AssetDataCache::Unload();
    std::map<int, std::string> lines;
    int failed = 0;
    if (!PlayLevels(todo, jobs, kCheckSeed, lines, failed)) return 1;
    std::vector<int> again;
    for (const auto& [level, line] : lines) {
      const levels::PlayRow row = Judged(line);
      if (row.failure.empty()) continue;
      int& attempt = attempts[size_t(level - 1)];
      // Attempts count from 0, so 15 is the sixteenth and last. A level failing at attempt 14 is
      // rewritten and reported as try 16; if that fails too, 15 + 1 reaches the limit and the
      // command gives up.
      if (attempt + 1 >= kMaxAttempts) {
        Say(fmt::format("level {} failed its play check on all {} tries; the last: {}", level, kMaxAttempts,
                        row.failure));
        return 1;
      }
      ++attempt;
      std::fprintf(stderr, "korvanta-levels: level %d failed its play check (%s); made again, try %d\n", level,
                   sim::Printable(row.failure).c_str(), attempt + 1);
      for (const std::string& f : WriteLevel(*cat, out, level - 1, count, seed, attempt)) {
        std::printf("%s\n", f.c_str());
        ++bad;
      }
      again.push_back(level);
    }
    // Tested after the whole round, so the faults of every rewritten level are printed before the
    // command stops.
    if (bad) {
      Say(fmt::format("{} faults in the generated levels", bad));
      return 1;
    }
    todo = again;
  }
  int remade = 0;
  // Counts levels, not tries: attempts of 0, 2 and 1 add up to 2 levels made again.
  for (int a : attempts) remade += a > 0;
  std::fprintf(stderr, "korvanta-levels: every level passes its play check (%d made again)\n", remade);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  app::CommandLine cl(std::vector<std::string>(argv, argv + argc));
  std::string command, assets, tablePath, out;
  std::vector<std::string> files;
  std::vector<int> numbers;
  bool all = false, help = false, check = true;
  // hardware_concurrency may return 0 when the number of cores is unknown, hence the floor of one
  // job.
  int64_t count = 103, jobs = std::max(1u, std::thread::hardware_concurrency()), seed = 1;
  while (cl.Next()) {
    const std::string& a = cl.arg();
    int64_t n = 0;
    if (a == "--help" || a == "-h")
      help = true;
    else if (a == "--assets")
      cl.Path("a folder", assets);
    else if (a == "--all")
      all = true;
    else if (a == "--no-check")
      check = false;
    else if (a == "--table")
      cl.Path("a file name", tablePath);
    else if (a == "--out")
      cl.Path("a folder", out);
    else if (a == "--count")
      cl.Number(1, int64_t(LevelLimits::kMaxLevels), count);
    else if (a == "--jobs")
      cl.Number(1, 256, jobs);
    else if (a == "--seed")
      cl.Number(0, app::limits::kMaxSeed, seed);
    else if (a.rfind("--", 0) == 0)
      cl.Fail("unknown option " + a);
    else if (command.empty())
      command = a;
    else if (command == "play") {
      char* end = nullptr;
      n = std::strtoll(a.c_str(), &end, 10);
      // Text after the digits leaves `end` short of the terminator, so "12x" is refused. A number
      // too large for strtoll comes back as its maximum and fails the upper bound.
      if (a.empty() || *end || n < 1 || n > app::limits::kMaxLevel)
        cl.Fail("play takes level numbers, not '" + a + "'");
      else
        numbers.push_back(int(n));
    } else
      files.push_back(a);
  }
  // Tested before the errors collected in the loop, so --help prints the text even on an otherwise
  // bad command line.
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (cl.failed()) {
    Say(cl.error() + " (try --help)");
    return 2;
  }
  if (command != "validate" && command != "play" && command != "generate" && command != "pieces") {
    Say(command.empty() ? "no command given (try --help)" : "unknown command '" + command + "' (try --help)");
    return 2;
  }
  // The two sides are equal when both --all and numbers are given, or neither is; exactly one of
  // them is accepted.
  if (command == "play" && all == !numbers.empty()) {
    Say("play takes --all or level numbers (try --help)");
    return 2;
  }
  // Before anything is loaded: a refused --out must leave every folder as it was.
  if (command == "generate" && !out.empty()) {
    if (const std::string bad = app::CheckGenerateFolder(out, KORVANTA_ASSET_DIR); !bad.empty()) {
      Say(bad);
      return 2;
    }
  }
  if (!assets.empty()) {
    // A folder the check refuses stops the other commands, while generate goes on and takes it as
    // its asset root.
    if (const std::string bad = app::CheckAssetFolder(assets); !bad.empty() && command != "generate") {
      Say(bad);
      return 2;
    }
    engine::Assets::SetRoot(assets);
  }
  engine::Log::SetConsole(false);
  if (command == "validate") return Validate(files);
  if (command == "pieces") return Pieces();
  if (command == "play") return Play(numbers, all, int(jobs), uint64_t(seed), tablePath);
  return Generate(int(count), uint64_t(seed), out, check, int(jobs));
}
