/*
 * Walks a command line with one CommandLine cursor, fills in a plain options struct and rejects
 * combinations that make no sense together. The loops match each option by name and let the cursor
 * fetch and check its value; the first problem is kept there and stops the loop. Conflicts between
 * options are judged after the loop, so the order in which the user typed them does not matter,
 * and the cursor's message is then copied into the result. The folder checks look at the disk
 * separately and return a message, and the usage texts print the limits the parsers enforce.
 */
#include "app/Args.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "app/CommandLine.h"

namespace app {

// Next() gives false once a problem is held, so options after a bad one are not read: `--bogus
// --help` returns an error with help still false, while `--help --bogus` returns help.
GameArgs ParseGameArgs(const std::vector<std::string>& args) {
  GameArgs g;
  CommandLine cl(args);
  // Number() writes this on success only, so each field is assigned inside the success branch and
  // otherwise keeps its default.
  int64_t n = 0;
  while (cl.Next()) {
    const std::string& a = cl.arg();
    if (a == "--help" || a == "-h") {
      g.help = true;
      // No error needs copying here: a failed reader would have ended the loop before reaching
      // this option.
      return g;
    } else if (a == "--headless") {
      g.headless = true;
    } else if (a == "--frames") {
      if (cl.Number(1, limits::kMaxFrames, n)) g.frames = n;
    } else if (a == "--screenshot") {
      cl.Path("a file name", g.screenshot);
    } else if (a == "--level") {
      // The narrowing to int loses nothing, because the range check stops at 1,000,000.
      if (cl.Number(1, limits::kMaxLevel, n)) g.level = int(n);
    } else if (a == "--play") {
      g.pressPlay = true;
    } else if (a == "--data") {
      cl.Path("a folder", g.dataDir);
    } else if (a == "--assets") {
      cl.Path("a folder", g.assetsDir);
    } else if (a == "--seed") {
      if (cl.Number(0, limits::kMaxSeed, n)) {
        g.seed = uint64_t(n);
        // Zero is a valid seed, so this flag is what tells `--seed 0` from no --seed.
        g.seeded = true;
      }
    } else {
      cl.Fail("unknown option '" + a + "'");
    }
  }
  // Needs no failed() guard: Fail() keeps the first message, so an earlier problem is not
  // overwritten.
  if (!g.screenshot.empty() && g.headless) cl.Fail("--screenshot needs a window; leave out --headless");
  // Must follow the last Fail(), or that problem would not reach the caller.
  g.error = cl.error();
  return g;
}

// Settles the kind of run as well as its settings. Each option fills its own field first; the
// checks after the loop then judge the combination, and their order matters where haveLevel is
// changed.
SimArgs ParseSimArgs(const std::vector<std::string>& args) {
  SimArgs s;
  sim::Options& o = s.options;
  // Records that --level was typed, for the checks after the loop; they do not look at the value
  // of o.level.
  bool haveLevel = false;
  // Options a replay takes from its file.
  bool chosen = false;
  CommandLine cl(args);
  int64_t n = 0;
  std::string v;
  while (cl.Next()) {
    const std::string& a = cl.arg();
    if (a == "--help" || a == "-h") {
      s.help = true;
      return s;
    } else if (a == "--level") {
      if (cl.Number(1, limits::kMaxLevel, n)) o.level = int(n);
      // Also set after a bad number, which does no harm: the checks that read it are skipped once
      // the reader has failed.
      haveLevel = true;
    } else if (a == "--all") {
      s.all = true;
    } else if (a == "--soak") {
      // The lower bound of 1 leaves 0 free to mean that no soak was asked for.
      if (cl.Number(1, limits::kMaxSoakRaces, n)) s.soak = int(n);
    } else if (a == "--rounds") {
      o.rounds = true;
      chosen = true;
    } else if (a == "--seed") {
      if (cl.Number(0, limits::kMaxSeed, n)) o.seed = uint64_t(n);
      chosen = true;
    } else if (a == "--player") {
      // Value() has already reported a missing value, so the policy is parsed only when there is
      // one.
      if (cl.Value(v) && !sim::ParsePolicy(v, o.player)) cl.Fail("--player is hold, bot or idle, not '" + v + "'");
      chosen = true;
    } else if (a == "--late") {
      if (cl.Number(0, limits::kMaxSeconds, n)) o.lateSeconds = double(n);
      // Marks the option as given whatever its value: `--replay FILE --late 0` is refused just as
      // `--late 5` would be.
      chosen = true;
    } else if (a == "--traps") {
      // An empty trapCourse means no trap run, so without this refusal `--level 2 --traps ''`
      // would quietly play level 2.
      if (cl.Value(o.trapCourse) && o.trapCourse.empty()) cl.Fail("--traps needs 'all' or trap template names");
    } else if (a == "--alone") {
      o.alone = true;
      chosen = true;
    } else if (a == "--heading") {
      // These bounds are literals here and plain text in SimUsage(), not constants from limits, so
      // change both together.
      if (cl.Number(0, 359, n)) o.trapHeading = float(n);
    } else if (a == "--for") {
      if (cl.Number(1, limits::kMaxSeconds, n)) o.runSeconds = double(n);
    } else if (a == "--json") {
      s.json = true;
    } else if (a == "--limit") {
      if (cl.Number(1, limits::kMaxSeconds, n)) o.limitSeconds = double(n);
    } else if (a == "--wall") {
      if (cl.Number(1, limits::kMaxSeconds, n)) o.wallSeconds = double(n);
    } else if (a == "--assets") {
      cl.Path("a folder", s.assetsDir);
    } else if (a == "--verbose") {
      s.verbose = true;
    } else if (a == "--record") {
      cl.Path("a file name", s.recordPath);
    } else if (a == "--replay") {
      cl.Path("a file name", s.replayPath);
    } else {
      cl.Fail("unknown option '" + a + "'");
    }
  }
  const bool traps = !o.trapCourse.empty();
  const bool replay = !s.replayPath.empty();
  // haveLevel still means a typed --level at this point. --limit, --wall, --json and --assets are
  // not in the list and may accompany a replay.
  if (!cl.failed() && replay && (haveLevel || s.all || traps || s.soak > 0 || chosen))
    cl.Fail(
        "--replay plays the race its file recorded: no --level, --all, --traps, --soak, --seed, --player, "
        "--rounds, --alone or --late");
  // A missing level is not caught here: `--record FILE` alone passes, then fails below because no
  // kind of run was chosen.
  if (!cl.failed() && !s.recordPath.empty() && (replay || s.all || traps || s.soak > 0 || o.runSeconds > 0.0))
    cl.Fail("--record records one whole race of --level N");
  // From here on a replay counts as a one-level run, which brings the sum below to 1. Placed above
  // the replay check, this line would make every replay look as if --level had been typed.
  if (replay) haveLevel = true;
  if (!cl.failed() && s.soak > 0 && (s.all || traps))
    cl.Fail("--soak starts at --level N (default 1), not with --all or --traps");
  // Exactly one kind of run must be chosen: `--level 3 --traps all` adds up to 2 and no option at
  // all to 0, and both are refused. A soak is exempt because its --level is optional.
  if (!cl.failed() && s.soak == 0 && (int(s.all) + int(haveLevel) + int(traps)) != 1)
    cl.Fail("give one of --level N, --all or --traps");
  if (!cl.failed() && s.soak > 0 && s.json) cl.Fail("--soak reports as text only");
  if (!cl.failed() && s.soak > 0 && o.runSeconds > 0.0) cl.Fail("--for times one race, not a --soak of races");
  // A heading of 0 equals not giving one, so `--level 2 --heading 0` passes while `--level 2
  // --heading 90` fails.
  if (!cl.failed() && o.trapHeading != 0.0f && !traps) cl.Fail("--heading turns the --traps course only");
  if (!cl.failed() && o.lateSeconds > 0.0 && o.player == sim::Policy::Idle)
    cl.Fail("--late needs a player that presses (hold or bot)");
  s.error = cl.error();
  return s;
}

// Checks that the list exists as a regular file but does not read it, so a malformed list still
// passes.
std::string CheckAssetFolder(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::path list = std::filesystem::path(dir) / "AssetDataCache.json";
  // The error_code overloads return false on failure instead of throwing, so a path that cannot be
  // examined gets a message too.
  if (!std::filesystem::is_directory(dir, ec)) return "--assets: '" + dir + "' is not a folder";
  if (!std::filesystem::is_regular_file(list, ec))
    return "--assets: '" + dir + "' holds no level list (" + list.string() + ")";
  return {};
}

// Compares the two folders with equivalent(), which asks the file system whether both paths lead
// to the same entry, so differently written paths still match.
std::string CheckGenerateFolder(const std::string& out, const std::string& shipped) {
  std::error_code ec;
  // Has to come first: is_directory() is also false for a missing path, which would then be
  // refused as not a folder.
  if (!std::filesystem::exists(out, ec)) return {};
  if (!std::filesystem::is_directory(out, ec)) return "--out: '" + out + "' is not a folder";
  // The same folder by another spelling (a trailing slash, "..", a link).
  if (std::filesystem::equivalent(out, shipped, ec))
    return "--out: '" + out + "' is the build's own asset folder (" + shipped +
           "); leave out --out to rebuild the shipped levels there";
  return {};
}

std::string GameUsage() {
  // The whole literal is a format string: the two {} take the limits in the order listed after it,
  // and a literal brace in the text would have to be doubled.
  return fmt::format(
      "usage: korvanta [options]\n"
      "\n"
      "Korvanta, a portrait 3D racing game: hold the screen (mouse, touch or Space)\n"
      "to run, lift to stop. Reach the target before the others. Escape pauses.\n"
      "Without a display (no DISPLAY, no WAYLAND_DISPLAY, no SDL_VIDEODRIVER) it says\n"
      "so and a bot plays one race headless instead; that race leaves the player's\n"
      "data alone.\n"
      "\n"
      "  --headless         run the game without a window, on the virtual clock\n"
      "  --frames N         stop after N frames, 1 to {} (default: 600\n"
      "                     headless or with --screenshot, no limit in a window)\n"
      "  --screenshot FILE  render the frames (a hidden window; works with\n"
      "                     SDL_VIDEODRIVER=offscreen) and write the last one as PNG\n"
      "  --level N          start at level N, counting from 1, at most the number of\n"
      "                     playable levels in the list (the player's progress is\n"
      "                     not touched when N is refused; with --screenshot it is\n"
      "                     left alone anyway)\n"
      "  --play             press Play on the home screen once it is up\n"
      "  --data DIR         keep the player's progress in DIR\n"
      "                     (default: $XDG_DATA_HOME/korvanta or ~/.local/share/korvanta)\n"
      "  --assets DIR       read levels and other data from DIR instead of the\n"
      "                     built-in asset folder (DIR must hold AssetDataCache.json)\n"
      "  --seed S           seed of the game's random draws, 0 to {} (default: a\n"
      "                     fresh seed at every launch, so themes and races vary)\n"
      "  --help             show this text\n"
      "\n"
      "Exit status: 0 on success; 1 when a screenshot or the bot race failed; 2 for a\n"
      "bad command line (an empty FILE or DIR too), a level past the list or an\n"
      "asset folder without a list.\n",
      limits::kMaxFrames, limits::kMaxSeed);
}

std::string SimUsage() {
  // Nine placeholders take the nine arguments in order of appearance, so a new numeric option
  // needs its argument at the matching position; two swapped integers would still format. The
  // {:.0f} defaults come from a fresh sim::Options and follow changes there, whereas the seed's
  // "default 1" is plain text.
  return fmt::format(
      "usage: korvanta-sim --level N [--rounds] [options]\n"
      "       korvanta-sim --all [options]\n"
      "       korvanta-sim --soak N [--level N] [options]\n"
      "       korvanta-sim --traps LIST [--for SECONDS] [options]\n"
      "       korvanta-sim --replay FILE [--json]\n"
      "\n"
      "Plays Korvanta levels headless, with the game's own code on the virtual clock,\n"
      "and reports each racer's place, finish time, knock-downs and coins, the game's\n"
      "resulting state and the coin total. The player's data is kept in a temporary\n"
      "folder named after the process (the next run removes those of killed runs):\n"
      "your own progress is never touched.\n"
      "\n"
      "  --level N        the level to play, counting from 1 (1 to {})\n"
      "  --all            every level of the level list, as a table (both rounds where\n"
      "                   there are two), with game seconds per wall second on stderr\n"
      "  --soak N         play N races (1 to {}) in one process, level after level from\n"
      "                   --level (default 1) round the list, moving on as the result\n"
      "                   screens do (Next, or Replay with the level moved on); a line\n"
      "                   per race on stderr with resident memory and the live object,\n"
      "                   tween, coroutine and pool counts; fails when memory after\n"
      "                   race 20 and after the last differ by 5 % or more, or a count\n"
      "                   keeps growing once every level has been met\n"
      "  --traps LIST     instead of a level, a straight course laid from the template\n"
      "                   catalogue: 'all' for every trap template, or template names\n"
      "                   separated by commas; one trap per road piece, each with a\n"
      "                   checkpoint before it\n"
      "  --for SECONDS    play the race for exactly SECONDS of game time, 1 to {},\n"
      "                   then stop it (not an error) and report the error lines\n"
      "                   logged and the most scene and pool objects in each half\n"
      "  --alone          only the player's racer races (the AI racers are taken off)\n"
      "  --heading DEG    the --traps course turned by DEG degrees, 0 to 359 (default 0:\n"
      "                   along +z)\n"
      "  --rounds         also play the second round when the first leads to one\n"
      "  --seed S         seed of the game's random draws, 0 to {}\n"
      "                   (default 1); equal seeds give equal runs\n"
      "  --player P       hold: always pressing; bot: waits for traps like a careful\n"
      "                   player (default); idle: never presses\n"
      "  --late SECONDS   the player (hold or bot) starts pressing SECONDS after the\n"
      "                   start of each race, 0 to {} (default 0)\n"
      "  --json           print JSON instead of text\n"
      "  --limit SECONDS  game seconds a race may take, 1 to {} (default {:.0f})\n"
      "  --wall SECONDS   real seconds one level's run may take, 1 to {}\n"
      "                   (default {:.0f})\n"
      "  --assets DIR     read levels from DIR instead of the built-in asset folder\n"
      "                   (DIR must hold AssetDataCache.json)\n"
      "  --record FILE    with --level N: write the race's replay to FILE (the level\n"
      "                   by name and content, the seed, the build and the player's\n"
      "                   finger at every frame)\n"
      "  --replay FILE    play the race FILE recorded and report it as --level does;\n"
      "                   a replay of another format version or level content, or a\n"
      "                   damaged one, is refused (exit 1) and nothing is played\n"
      "  --verbose        show the game's log\n"
      "  --help           show this text\n"
      "\n"
      "Exit status: 0 when every run completed; 1 when a level is missing, broken or\n"
      "does not finish within a limit, or a --traps run logged an error line; 2 for\n"
      "a bad command line (an empty DIR too) or an asset folder without a level list.\n",
      limits::kMaxLevel, limits::kMaxSoakRaces, limits::kMaxSeconds, limits::kMaxSeed, limits::kMaxSeconds,
      limits::kMaxSeconds, sim::Options{}.limitSeconds, limits::kMaxSeconds, sim::Options{}.wallSeconds);
}

}  // namespace app
