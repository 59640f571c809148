// The command-line readers of both programs: every numeric option is range
// checked as a 64-bit value, bad lines give a message (never a silent cut or
// a quiet default for an empty name), the level tool's check of where it
// writes, and the display decision taken from the environment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Args.h"
#include "app/Display.h"

namespace {

// Feeds made-up command lines, folders and environments to the app's readers and compares the
// message each one returns. An empty message means accepted, so one table can mix good and bad
// input. Line builds the arguments and Case pairs them with the expected message. The tables look
// only at that message, so both parser tests then parse one valid line and read its fields. The
// two folder tests build real directories under the test folder and remove them at the end.
std::vector<std::string> Line(std::initializer_list<const char*> a) {
  // The program name takes the place of argv[0], so Line({"--level", "0"}) gives three strings and
  // the first option sits at index 1.
  std::vector<std::string> v{"prog"};
  v.insert(v.end(), a.begin(), a.end());
  return v;
}

// The message is compared whole, so rewording one in a parser means changing its rows here too.
struct Case {
  const char* why;
  std::vector<std::string> args;
  const char* error;  // empty: accepted
};

}  // namespace

TEST(GameArgs, ChecksEveryNumberAndOption) {
  // Two kinds of refusal are kept apart: text that is no number "needs a whole number", while a
  // number outside the range is quoted back as typed, even past 64 bits. 4294967297 is 2^32 + 1:
  // cut to 32 bits it would become 1 and pass as a real level. The headless row with an empty
  // screenshot name expects the empty-name message, so that check must win over the one about the
  // window.
  const Case cases[] = {
      {"a negative frame count", Line({"--frames", "-5"}), "--frames must be from 1 to 1000000000, not -5"},
      {"zero frames", Line({"--frames", "0"}), "--frames must be from 1 to 1000000000, not 0"},
      {"the most frames", Line({"--frames", "1000000000"}), ""},
      {"a level that does not fit an int", Line({"--level", "4294967297"}),
       "--level must be from 1 to 1000000, not 4294967297"},
      {"a level past 64 bits", Line({"--level", "99999999999999999999"}),
       "--level must be from 1 to 1000000, not 99999999999999999999"},
      {"level 0", Line({"--level", "0"}), "--level must be from 1 to 1000000, not 0"},
      {"trailing letters", Line({"--level", "2x"}), "--level needs a whole number, not '2x'"},
      {"a leading blank", Line({"--level", " 2"}), "--level needs a whole number, not ' 2'"},
      {"an empty number", Line({"--seed", ""}), "--seed needs a whole number, not ''"},
      {"a negative seed", Line({"--seed", "-1"}), "--seed must be from 0 to 9223372036854775807, not -1"},
      {"the largest seed", Line({"--seed", "9223372036854775807"}), ""},
      {"a missing value", Line({"--level"}), "--level needs a value"},
      {"an unknown option", Line({"--fast"}), "unknown option '--fast'"},
      {"the first problem is kept", Line({"--frames", "-1", "--bogus"}),
       "--frames must be from 1 to 1000000000, not -1"},
      {"a screenshot cannot be headless", Line({"--headless", "--screenshot", "a.png"}),
       "--screenshot needs a window; leave out --headless"},
      // An empty name would quietly mean the default place (or no screenshot).
      {"an empty data folder", Line({"--data", ""}), "--data needs a folder, not an empty value"},
      {"an empty asset folder", Line({"--assets", ""}), "--assets needs a folder, not an empty value"},
      {"an empty screenshot file", Line({"--headless", "--screenshot", ""}),
       "--screenshot needs a file name, not an empty value"},
      {"a folder name that is only a blank is still a name", Line({"--data", " "}), ""},
  };
  for (const Case& c : cases) {
    // The trace lasts for one turn of the loop and names the row. With EXPECT instead of ASSERT,
    // one bad row does not hide the rest.
    SCOPED_TRACE(c.why);
    EXPECT_EQ(app::ParseGameArgs(c.args).error, c.error);
  }
  const app::GameArgs g =
      app::ParseGameArgs(Line({"--level", "3", "--frames", "1000000000", "--seed", "18", "--assets", "x", "--play"}));
  ASSERT_EQ(g.error, "");
  EXPECT_EQ(g.level, 3);
  EXPECT_EQ(g.frames, 1000000000);
  // 0 is itself an allowed seed, so whether a seed was given needs its own flag beside the value.
  EXPECT_TRUE(g.seeded);
  EXPECT_EQ(g.seed, 18u);
  EXPECT_EQ(g.assetsDir, "x");
  EXPECT_TRUE(g.pressPlay);
}

TEST(SimArgs, ChecksEveryNumberAndOption) {
  // The limits count seconds up to a day, 24 * 60 * 60 = 86400; a late start may be 0, while the
  // limits and the soak start at 1. Exactly one of --level, --all and --traps must be given:
  // --rounds alone picks none and is refused like a pair. 18446744073709551616 is 2^64, which
  // would wrap to 0 in an unsigned 64-bit seed.
  const Case cases[] = {
      {"a game-time limit past a day", Line({"--level", "1", "--limit", "36000000"}),
       "--limit must be from 1 to 86400, not 36000000"},
      {"the longest game-time limit", Line({"--level", "1", "--limit", "86400"}), ""},
      {"no game time at all", Line({"--level", "1", "--limit", "0"}), "--limit must be from 1 to 86400, not 0"},
      {"a wall-clock limit of zero", Line({"--level", "1", "--wall", "0"}), "--wall must be from 1 to 86400, not 0"},
      {"a negative late start", Line({"--level", "1", "--late", "-2"}), "--late must be from 0 to 86400, not -2"},
      {"a late start for a player that never presses", Line({"--level", "1", "--player", "idle", "--late", "2"}),
       "--late needs a player that presses (hold or bot)"},
      {"a level that does not fit an int", Line({"--level", "4294967297"}),
       "--level must be from 1 to 1000000, not 4294967297"},
      {"a seed past 64 bits", Line({"--all", "--seed", "18446744073709551616"}),
       "--seed must be from 0 to 9223372036854775807, not 18446744073709551616"},
      {"an unknown player", Line({"--all", "--player", "fast"}), "--player is hold, bot or idle, not 'fast'"},
      {"neither a level nor all", Line({"--rounds"}), "give one of --level N, --all or --traps"},
      {"both a level and all", Line({"--all", "--level", "1"}), "give one of --level N, --all or --traps"},
      {"a trap course and a level", Line({"--traps", "all", "--level", "1"}),
       "give one of --level N, --all or --traps"},
      {"a trap course naming nothing", Line({"--traps", ""}), "--traps needs 'all' or trap template names"},
      {"a soak of no time", Line({"--traps", "all", "--for", "0"}), "--for must be from 1 to 86400, not 0"},
      {"a soak on the trap course", Line({"--traps", "TrapFerry,TrapHammerLift", "--for", "120"}), ""},
      {"a turned trap course", Line({"--traps", "all", "--heading", "90"}), ""},
      {"a turned level", Line({"--level", "1", "--heading", "90"}), "--heading turns the --traps course only"},
      {"a heading past a turn", Line({"--traps", "all", "--heading", "360"}),
       "--heading must be from 0 to 359, not 360"},
      {"an empty asset folder", Line({"--all", "--assets", ""}), "--assets needs a folder, not an empty value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(app::ParseSimArgs(c.args).error, c.error);
  }
  const app::SimArgs s = app::ParseSimArgs(
      Line({"--level", "2", "--player", "bot", "--late", "2", "--wall", "30", "--limit", "90", "--rounds", "--json"}));
  ASSERT_EQ(s.error, "");
  EXPECT_EQ(s.options.level, 2);
  EXPECT_EQ(s.options.player, sim::Policy::Bot);
  // The options are typed as whole seconds, and small whole numbers are exact in floating point,
  // so plain equality holds.
  EXPECT_EQ(s.options.lateSeconds, 2.0);
  EXPECT_EQ(s.options.wallSeconds, 30.0);
  EXPECT_EQ(s.options.limitSeconds, 90.0);
  EXPECT_TRUE(s.options.rounds);
  EXPECT_TRUE(s.json);
}

TEST(AssetFolder, RefusesAFolderWithoutTheLevelList) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that share the folder apart. Ids come round again, so leftovers
  // under the same name are cleared first.
  const fs::path dir = fs::path(KORVANTA_TEST_TMP) / ("assets-check-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // This must run before the list is written below: here the folder exists and only the list is
  // missing, which gives another message than a path that does not exist.
  EXPECT_EQ(app::CheckAssetFolder(dir.string()),
            "--assets: '" + dir.string() + "' holds no level list (" + (dir / "AssetDataCache.json").string() + ")");
  EXPECT_EQ(app::CheckAssetFolder((dir / "nowhere").string()),
            "--assets: '" + (dir / "nowhere").string() + "' is not a folder");
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // next check. A list with no levels in it is enough to be accepted.
  std::ofstream(dir / "AssetDataCache.json") << "{\"levels\": []}";
  EXPECT_EQ(app::CheckAssetFolder(dir.string()), "");
  EXPECT_EQ(app::CheckAssetFolder(KORVANTA_ASSET_DIR), "");
  fs::remove_all(dir);
}

TEST(GenerateFolder, RefusesTheShippedFolderByAnyNameAndWhatIsNoFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(KORVANTA_TEST_TMP) / ("generate-check-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path shipped = root / "assets";
  fs::create_directories(shipped / "levels");
  fs::create_directories(root / "copy");
  std::ofstream(root / "file") << "x";
  fs::create_directory_symlink(shipped, root / "link");
  // The message names the shipped folder as it was passed in, not the spelling under test, so the
  // slash, dot, link and relative rows can share one expected text.
  const std::string refused = "is the build's own asset folder (" + shipped.string() + ")";
  const struct {
    const char* why;
    fs::path out;
    std::string error;  // a part of the message; empty: accepted
  } cases[] = {
      {"the shipped folder", shipped, refused},
      {"with a trailing slash", shipped.string() + "/", refused},
      {"through a dot and a parent", shipped / "levels" / ".." / ".", refused},
      {"through a link", root / "link", refused},
      {"relative to the working folder", fs::relative(shipped), refused},
      {"another folder", root / "copy", ""},
      {"a folder inside it: nothing shipped has those names", shipped / "levels", ""},
      {"a folder to be made", root / "new" / "deeper", ""},
      {"a plain file", root / "file", "'" + (root / "file").string() + "' is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string got = app::CheckGenerateFolder(c.out.string(), shipped.string());
    // Accepted rows need their own branch: find("") matches at position 0 of any string, so the
    // search below would pass on a refusal too.
    if (c.error.empty())
      EXPECT_EQ(got, "");
    else
      EXPECT_NE(got.find(c.error), std::string::npos) << got;
  }
  // remove_all deletes the link itself and does not follow it.
  fs::remove_all(root);
}

TEST(Display, DecidedFromTheEnvironment) {
  // The three values are, in order, the X display, the Wayland display and the video driver, as
  // the rows show.
  struct Env {
    const char* why;
    app::DisplayEnv env;
    bool window;
  } cases[] = {
      {"nothing set: SDL would fall back to an invisible window", {nullptr, nullptr, nullptr}, false},
      {"set but empty counts as unset", {"", "", ""}, false},
      {"an X display", {":0", nullptr, nullptr}, true},
      {"a Wayland display", {nullptr, "wayland-0", nullptr}, true},
      {"a driver the user chose, as screenshot runs do", {nullptr, nullptr, "offscreen"}, true},
  };
  for (const Env& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(app::HasDisplay(c.env), c.window);
    // The two functions must agree: the reason is empty exactly when a display is there. An
    // "offscreen" driver counts as one although nobody sees its window, because it was asked for
    // by name.
    EXPECT_EQ(app::NoDisplayReason(c.env).empty(), c.window);
  }
}
