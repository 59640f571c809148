// The programs run as a player or CI would run them: bad command lines end
// with status 2 and leave the player's data (and every folder) alone, the
// level tool writes its list where it is told to, and korvanta without a
// display plays its bot race and returns instead of opening an invisible window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;  // exit status; 124 when the time ran out
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct ProgramTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(KORVANTA_TEST_TMP) / ("program-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs a program under `timeout` with only the environment given (plus a
  // PATH and a home of the test's own, so no real player data is in reach).
  // With `preserveStatus` the program's own status comes back after the
  // time runs out (timeout sends SIGTERM, then SIGKILL 2 s later).
  Outcome Run(std::vector<std::string> args, std::vector<std::string> env = {}, int seconds = 20,
              bool preserveStatus = false) {
    env.push_back("PATH=/usr/bin:/bin");
    env.push_back("HOME=" + (dir / "home").string());
    env.push_back("XDG_DATA_HOME=" + (dir / "home").string());
    args.insert(args.begin(), {"timeout", "-k", "2", std::to_string(seconds)});
    if (preserveStatus) args.insert(args.begin() + 1, "--preserve-status");
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const pid_t child = fork();
    if (child == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char*> argv, envp;
      for (auto& a : args) argv.push_back(a.data());
      for (auto& v : env) envp.push_back(v.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      execve("/usr/bin/timeout", argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
  }

  // Every file under a folder with its bytes.
  static std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = Slurp(e.path());
    return files;
  }
};

}  // namespace

TEST_F(ProgramTest, BadCommandLinesEndWithStatusTwo) {
  const fs::path empty = dir / "empty";
  fs::create_directories(empty);
  const std::string data = (dir / "data").string();
  // The level tool's runs look for their data in a folder without any, so
  // one that took a bad line would end early (status 1) with nothing written.
  const std::string noAssets = "KORVANTA_ASSETS=" + empty.string();
  struct {
    std::vector<std::string> args;
    std::string message;
    std::vector<std::string> env = {};  // besides the test's PATH and home
  } cases[] = {
      {{KORVANTA_BIN, "--frames", "-5", "--data", data}, "--frames must be from 1 to 1000000000, not -5"},
      {{KORVANTA_BIN, "--level", "4294967297", "--data", data}, "--level must be from 1 to 1000000, not 4294967297"},
      {{KORVANTA_BIN, "--headless", "--level", "999", "--data", data},
       "--level 999: the level list holds 103 playable levels"},
      {{KORVANTA_BIN, "--headless", "--assets", empty.string(), "--data", data}, "holds no level list"},
      // An empty name must not stand for the default place.
      {{KORVANTA_BIN, "--headless", "--frames", "1", "--data", ""}, "--data needs a folder, not an empty value"},
      {{KORVANTA_BIN, "--headless", "--frames", "1", "--assets", "", "--data", data},
       "--assets needs a folder, not an empty value"},
      {{KORVANTA_BIN, "--headless", "--frames", "1", "--screenshot", "", "--data", data},
       "--screenshot needs a file name, not an empty value"},
      {{KORVANTA_SIM_BIN, "--level", "1", "--limit", "36000000"}, "--limit must be from 1 to 86400, not 36000000"},
      {{KORVANTA_SIM_BIN, "--all", "--assets", empty.string()}, "holds no level list"},
      {{KORVANTA_SIM_BIN, "--level", "1", "--limit", "1", "--assets", ""},
       "--assets needs a folder, not an empty value"},
      {{KORVANTA_LEVELS_BIN, "--assets", "", "pieces"}, "--assets needs a folder, not an empty value", {noAssets}},
      {{KORVANTA_LEVELS_BIN, "validate", "--table", ""}, "--table needs a file name, not an empty value", {noAssets}},
      {{KORVANTA_LEVELS_BIN, "generate", "--count", "1", "--out", ""},
       "--out needs a folder, not an empty value",
       {noAssets}},
      // The build's own assets by another name; the tool would write the list there.
      {{KORVANTA_LEVELS_BIN, "generate", "--count", "1", "--out", KORVANTA_ASSET_DIR "/levels/.."},
       "is the build's own asset folder",
       {noAssets}},
  };
  for (const auto& c : cases) {
    std::string line = fs::path(c.args[0]).filename().string();
    for (size_t i = 1; i < c.args.size(); ++i) line += " '" + c.args[i] + "'";
    SCOPED_TRACE(line);
    fs::remove_all(data);
    fs::remove_all(dir / "home" / "korvanta");
    const Outcome r = Run(c.args, c.env);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(data)) << "the player's data folder is never opened";
    EXPECT_FALSE(fs::exists(dir / "home" / "korvanta")) << "nor the default one";
    EXPECT_TRUE(fs::is_empty(empty)) << "nothing is written";
  }
}

TEST_F(ProgramTest, TheLevelToolWritesALevelListWhereItIsToldTo) {
  // Into the asset folder in use when no --out is given (how the shipped
  // list is rebuilt), else into the --out folder, made when missing.
  const fs::path assets = dir / "assets", out = dir / "out" / "new";
  fs::copy(KORVANTA_ASSET_DIR, assets, fs::copy_options::recursive);
  const std::string listed = R"("levels/level_001",)";
  for (const auto& [args, folder] : {std::pair{std::vector<std::string>{"--assets", assets.string()}, assets},
                                     std::pair{std::vector<std::string>{"--out", out.string()}, out}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> line = {KORVANTA_LEVELS_BIN, "generate", "--count", "2", "--seed", "3"};
    line.insert(line.end(), args.begin(), args.end());
    const Outcome r = Run(line, {"KORVANTA_ASSETS=" + assets.string()}, 60);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string list = Slurp(folder / "AssetDataCache.json");
    EXPECT_NE(list.find(listed), std::string::npos) << list;
    EXPECT_EQ(list.find("level_003"), std::string::npos) << list;
    EXPECT_TRUE(fs::is_regular_file(folder / "levels" / "level_002.json"));
  }
  // The --out folder is a whole asset folder: the tool's checks and its
  // play take it as --assets (the generator played both levels already).
  for (const char* command : {"validate", "play"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> line = {KORVANTA_LEVELS_BIN, "--assets", out.string(), command};
    if (std::string(command) == "play") line.insert(line.end(), {"1", "2"});
    const Outcome r = Run(line, {}, 120);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

TEST_F(ProgramTest, WithoutADisplayABotRacesAndTheDataStaysAsItWas) {
  const fs::path data = dir / "data";
  // A save of a player who has played before.
  ASSERT_EQ(Run({KORVANTA_BIN, "--headless", "--frames", "60", "--data", data.string()}).status, 0);
  const auto before = Snapshot(data);
  ASSERT_FALSE(before.empty());

  const Outcome r = Run({KORVANTA_BIN, "--data", data.string(), "--level", "2"});
  ASSERT_EQ(r.status, 0) << "124 means it ran until the timeout\n" << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "korvanta: no display (DISPLAY and WAYLAND_DISPLAY are unset); a bot plays a headless race instead, "
            "your saved progress is left alone");
  EXPECT_NE(r.out.find("\nlevel 2 (levels/level_002)\n  round 1:"), std::string::npos) << r.out;
  EXPECT_EQ(Snapshot(data), before) << "the bot's race keeps nothing in the player's data";
}

TEST_F(ProgramTest, SimulatorSummaryGivesGameSecondsPerWallSecond) {
  // The shipped assets with a list of their first four levels: the whole
  // list takes minutes under the sanitizers.
  const fs::path assets = dir / "assets";
  fs::copy(KORVANTA_ASSET_DIR, assets, fs::copy_options::recursive);
  std::ofstream(assets / "AssetDataCache.json", std::ios::trunc)
      << R"({"levels": ["levels/level_001", "levels/level_002", "levels/level_003", "levels/level_004"]})";
  const Outcome r = Run({KORVANTA_SIM_BIN, "--all", "--assets", assets.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t at = r.err.find(" s of real time: ");
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_GT(std::stod(r.err.substr(at + 17)), 0.0) << r.err;
  EXPECT_EQ(r.out.find("real time"), std::string::npos) << "the table stays equal for equal seeds";
}

TEST_F(ProgramTest, ARecordedRaceReplaysToTheSameResultAndOnlyOnItsOwnLevel) {
  const fs::path assets = dir / "assets", replay = dir / "race.kvrp";
  fs::copy(KORVANTA_ASSET_DIR, assets, fs::copy_options::recursive);
  // Two rounds of a three-racer level, the careful bot, a seed of its own.
  const Outcome rec = Run({KORVANTA_SIM_BIN, "--assets", assets.string(), "--level", "26", "--rounds", "--seed", "5",
                           "--json", "--record", replay.string()},
                          {}, 120);
  ASSERT_EQ(rec.status, 0) << rec.err;
  ASSERT_TRUE(fs::is_regular_file(replay));
  EXPECT_LT(fs::file_size(replay), 200u);
  const Outcome again =
      Run({KORVANTA_SIM_BIN, "--assets", assets.string(), "--replay", replay.string(), "--json"}, {}, 120);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, rec.out) << "the same race, frame for frame";

  // The level's file changed under the replay: refused, nothing played.
  std::ofstream(assets / "levels" / "level_026.json", std::ios::app) << "\n";
  const Outcome other = Run({KORVANTA_SIM_BIN, "--assets", assets.string(), "--replay", replay.string()}, {}, 120);
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("recorded on another version of level 'levels/level_026'"), std::string::npos) << other.err;
  EXPECT_EQ(other.out, "");
  // A replay decides the race: the options it fixes are refused beside it.
  const Outcome both = Run({KORVANTA_SIM_BIN, "--replay", replay.string(), "--seed", "3"});
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--replay plays the race its file recorded"), std::string::npos) << both.err;
}

TEST_F(ProgramTest, TheSimulatorPlaysTheTrapCourseAndReportsItsErrorLines) {
  const Outcome soak = Run({KORVANTA_SIM_BIN, "--traps", "all", "--for", "30"});
  ASSERT_EQ(soak.status, 0) << soak.err;
  EXPECT_NE(soak.out.find("(trap course)"), std::string::npos) << soak.out;
  EXPECT_NE(soak.out.find("after 30.02 s of race"), std::string::npos) << soak.out;
  EXPECT_NE(soak.out.find("error lines: 0"), std::string::npos) << soak.out;
  const Outcome unknown = Run({KORVANTA_SIM_BIN, "--traps", "TrapHammer,TrapNoSuchThing"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("no trap template named 'TrapNoSuchThing' in the catalogue"), std::string::npos)
      << unknown.err;
}

TEST_F(ProgramTest, TheGameStartsItsEventLogAndReportsACrashLeftByTheLastRun) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  std::ofstream(data / "crash-report.txt") << "Korvanta crash report\nsignal: 11 (SIGSEGV)\nend of report\n";
  const Outcome r = Run({KORVANTA_BIN, "--headless", "--frames", "30", "--data", data.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("crash reporter: the previous run crashed with signal 11 (SIGSEGV); report in " +
                       (data / "crash-report-reported-").string()),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(data / "crash-report.txt"));
  EXPECT_TRUE(fs::exists(data / "events.db")) << "the analytics service opened its log beside the store";

  const Outcome again = Run({KORVANTA_BIN, "--headless", "--frames", "30", "--data", data.string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err.find("crash reporter"), std::string::npos) << "reported once";
}

TEST_F(ProgramTest, TheSystemEndingAWindowedGameEndsItWithoutAQuestion) {
  // The close button asks "Do you want quit game?"; SIGTERM (a shutdown, a
  // terminal's kill) must still end the game at once, through its shutdown.
  const fs::path data = dir / "data";
  // Under the sanitizers the software GL driver, unloaded at exit, leaves
  // blocks no suppression can name; what this checks is how the game ends.
  const Outcome r = Run({KORVANTA_BIN, "--data", data.string()},
                        {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"}, 3, true);
  EXPECT_EQ(r.status, 0) << "ended by SIGTERM and left by itself (137 would be the SIGKILL after it)\n" << r.err;
  EXPECT_TRUE(fs::exists(data / "prefs.db"));
}
