// The race simulator on the shipped levels: outcomes by player policy,
// same-seed runs giving identical JSON, the second round, its limits, the
// errors it reports (broken levels and lists) and its run folders.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Unremovable.h"
#include "app/Args.h"
#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "services/AnalyticsService.h"
#include "world/LevelData.h"

namespace {

// Reads in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error, so a wrong path only shows up in the caller's next step.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The first bonus level of the shipped list, and what collecting all its coins pays.
constexpr int kFirstBonus = 8;
// Runs while the case table below is being built, so it sets the asset root itself and calls
// LevelCount for its effect on the cached list, not for the number. Levels count from 1 but
// GetLevelData takes an index, so level 8 reads entry 7. Each coin pays 10, so 12 coins would give
// 120. A missing list or a level that is no bonus gives -1, which no race that keeps its coins can
// match.
int BonusCoins(int level) {
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  sim::LevelCount();
  const LevelData* data = AssetDataCache::Instance() ? AssetDataCache::Instance()->GetLevelData(level - 1) : nullptr;
  return data && data->isLevelBonus ? int(data->coinInfos.size()) * 10 : -1;
}

// Points the assets at the shipped folder and drops the cached level list before each test, so a
// list read under another root is not carried over. Console logging is off only while a test runs.
struct RaceSimTest : ::testing::Test {
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
    AssetDataCache::Unload();
  }
  void TearDown() override { engine::Log::SetConsole(true); }
  // Sets only level, policy and seed; a test that needs limits, rounds or a late start fills its
  // own Options and calls RunLevel directly.
  sim::Result Run(int level, sim::Policy p, uint64_t seed = 1) {
    sim::Options o;
    o.level = level;
    o.player = p;
    o.seed = seed;
    return sim::RunLevel(o);
  }
};

}  // namespace

TEST_F(RaceSimTest, PlaysLevelsWithEachPolicy) {
  struct Case {
    const char* why;
    int level;
    sim::Policy policy;
    const char* state;
    int coins;
  } cases[] = {
      {"the bot wins the first level", 1, sim::Policy::Bot, "Win", 100},
      {"never pressing loses it", 1, sim::Policy::Idle, "Loss", 0},
      {"holding collects every bonus coin", kFirstBonus, sim::Policy::Hold, "Win", BonusCoins(kFirstBonus)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const sim::Result r = Run(c.level, c.policy);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.rounds.size(), 1u);
    EXPECT_EQ(r.rounds[0].state, c.state);
    // The store may already hold coins when the run starts, so only the difference counts as this
    // race's pay.
    EXPECT_EQ(r.totalCoins - r.coinsBefore, c.coins);
    const sim::RacerResult& you = r.rounds[0].racers[0];
    EXPECT_TRUE(you.isPlayer);
    EXPECT_EQ(you.place, std::string(c.state) == "Win" ? 1 : 2);
    // A negative finishTime stands for a racer who never finished, so this checks both ways: a win
    // needs a time of 0 or more, a loss must have none.
    EXPECT_EQ(you.finishTime >= 0.0, std::string(c.state) == "Win");
  }
}

// Both runs share one process, so state left over from the first would show up as a difference in
// the second's text.
TEST_F(RaceSimTest, SameSeedGivesIdenticalJson) {
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    const std::string a = sim::ToJson(Run(level, sim::Policy::Bot, 42));
    const std::string b = sim::ToJson(Run(level, sim::Policy::Bot, 42));
    EXPECT_EQ(a, b);
    // Two runs failing alike would also give equal JSON, so one of them must have succeeded.
    EXPECT_NE(a.find("\"ok\": true"), std::string::npos);
  }
}

TEST_F(RaceSimTest, ReportsMissingLevelsAndRacesThatDoNotFinish) {
  const sim::Result missing = Run(sim::LevelCount() + 1, sim::Policy::Bot);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "level " + std::to_string(sim::LevelCount() + 1) + " is not in the level list (" +
                               std::to_string(sim::LevelCount()) + " levels)");
  sim::Options o;
  o.level = 3;
  o.player = sim::Policy::Idle;  // a bonus run alone never ends while nobody presses
  o.limitSeconds = 5;
  const sim::Result stuck = sim::RunLevel(o);
  EXPECT_FALSE(stuck.ok);
  EXPECT_EQ(stuck.error, "level 3 did not finish within 5 s of game time");
}

TEST_F(RaceSimTest, StopsAtTheWallClockLimit) {
  sim::Options o;
  o.level = 1;
  // A nanosecond is used up before any race can finish, and it prints as 0 s in the message.
  o.wallSeconds = 1e-9;
  const sim::Result r = sim::RunLevel(o);
  EXPECT_FALSE(r.ok);
  // rfind with position 0 is a prefix test: whatever follows the limit's name in the error is left
  // open.
  EXPECT_EQ(r.error.rfind("level 1 stopped after 0 s of real time (the wall-clock limit)", 0), 0u) << r.error;
}

TEST_F(RaceSimTest, TheLongestGameTimeLimitDoesNotOverflow) {
  sim::Options o;
  o.level = 1;
  // Far more game time than the race needs. If converting it wrapped to a small or negative limit,
  // the run would stop early and r.ok would be false.
  o.limitSeconds = double(app::limits::kMaxSeconds);
  const sim::Result r = sim::RunLevel(o);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.rounds[0].state, "Win");
}

namespace {

// A copy of the shipped assets the test may break; the level list is read again from it.
struct BrokenAssets : RaceSimTest {
  std::filesystem::path dir;
  // The order matters: the base SetUp selects the shipped folder, so the copy has to become the
  // root after it, and both caches are dropped last so that the next load reads the copy. The
  // process id keeps test processes running side by side out of each other's folder.
  void SetUp() override {
    RaceSimTest::SetUp();
    dir = std::filesystem::path(KORVANTA_TEST_TMP) / ("assets-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(KORVANTA_ASSET_DIR, dir, std::filesystem::copy_options::recursive);
    engine::Assets::SetRoot(dir.string());
    AssetDataCache::Unload();
    PrefabsCache::Unload();
  }
  // The root goes back and the caches are emptied before the folder is deleted, so later tests
  // neither look in it nor use what was read from it.
  void TearDown() override {
    engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
    AssetDataCache::Unload();
    PrefabsCache::Unload();
    std::filesystem::remove_all(dir);
    RaceSimTest::TearDown();
  }
  // Takes an asset name without its extension, relative to the copy, and replaces the whole file.
  // The temporary stream closes at the end of the statement, so the text is on disk before a run
  // reads it.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / (name + ".json"), std::ios::binary) << text;
  }
};

}  // namespace

TEST_F(BrokenAssets, FinishingSecondPlaysTheSecondRoundAgainstTheWinner) {
  // A three-racer level with its traps taken off (the AI's patience stays
  // out of it), whatever the shipped list has at that place.
  nlohmann::json level = nlohmann::json::parse(ReadFile(dir / "levels/level_006.json"));
  const nlohmann::json catalogue = nlohmann::json::parse(ReadFile(dir / "PrefabsCache.json"));
  nlohmann::json kept = nlohmann::json::array();
  // idTrap is an index into the catalogue's trap names. An entry whose name starts with "Trap",
  // such as TrapHammer, is dropped; the others stay in the level.
  for (const auto& t : level["traps"])
    if (catalogue["traps"][t["idTrap"].get<size_t>()].get<std::string>().rfind("Trap", 0) != 0) kept.push_back(t);
  level["traps"] = kept;
  level["numCharacter"] = 3;
  Write("levels/level_006", level.dump());
  sim::Options o;
  o.level = 6;
  o.rounds = true;
  o.player = sim::Policy::Bot;
  o.lateSeconds = 4;  // enough to lose to one computer racer, not to both
  const sim::Result r = sim::RunLevel(o);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.rounds.size(), 2u);
  const sim::RoundResult& first = r.rounds[0];
  ASSERT_EQ(first.racers.size(), 3u);
  EXPECT_EQ(first.state, "Win") << "second of three still qualifies";
  EXPECT_EQ(first.racers[0].place, 2);
  // Racers are searched by place because the winner's position in the list is not fixed; only
  // entry 0 is known to be the player.
  std::string winner;
  for (const sim::RacerResult& x : first.racers)
    if (x.place == 1) winner = x.name;
  const sim::RoundResult& second = r.rounds[1];
  EXPECT_EQ(second.round, 2);
  ASSERT_EQ(second.racers.size(), 2u) << "round 2 is one against one";
  EXPECT_EQ(second.racers[1].name, winner) << "the opponent carries the round-1 winner's name";
}

TEST_F(BrokenAssets, ReportsTheFileAndFieldOfABrokenLevel) {
  std::string level = ReadFile(dir / "levels/level_002.json");
  const size_t at = level.find("\"numCharacter\": 2");
  // The search needs this exact spelling, and replace would throw on npos, so a reworded level
  // file stops the test here. The quoted name (14 characters), colon, space and digit make up the
  // 17 replaced below.
  ASSERT_NE(at, std::string::npos);
  level.replace(at, 17, "\"numCharacter\": \"three\"");
  Write("levels/level_002", level);
  // A level that does not load still counts as an entry of the list.
  EXPECT_EQ(sim::LevelCount(), 103);
  EXPECT_TRUE(Run(1, sim::Policy::Bot).ok) << "the levels before the broken one still play";
  // Both errors below end in this same reason: level 2 reports it as its own, level 3 as the cause
  // of the list stopping before it.
  const std::string why = dir.string() + "/levels/level_002.json: field 'numCharacter': expected a whole number";
  struct {
    int level;
    std::string error;
  } cases[] = {
      {2, "level 2 (levels/level_002) did not load: " + why},
      {3, "level 3 (levels/level_003) is not played: the level list stops at level 2 (levels/level_002): " + why},
  };
  for (const auto& c : cases) {
    const sim::Result r = Run(c.level, sim::Policy::Bot);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(BrokenAssets, ReportsABrokenLevelListAndShowsANulInAName) {
  Write("AssetDataCache", "{\"levels\": 7}");
  sim::Result r = Run(1, sim::Policy::Bot);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("AssetDataCache.json: field 'levels'"), std::string::npos) << r.error;

  // The first run has already read the list, so it must be dropped for the rewritten file to be
  // seen.
  AssetDataCache::Unload();
  // The doubled backslash puts a JSON escape in the file, and parsing it yields a real NUL byte
  // inside the level's name.
  Write("AssetDataCache", "{\"levels\": [\"levels/level\\u0000_001\"]}");
  r = Run(1, sim::Policy::Bot);
  EXPECT_FALSE(r.ok);
  const std::string text = sim::ToText(r);
  EXPECT_NE(text.find("level 1 (levels/level\\x00_001)"), std::string::npos) << text;
  EXPECT_NE(text.find("'levels/level\\x00_001': not a valid asset name"), std::string::npos) << text;
}

TEST(Printable, EscapesWhatATerminalWouldHide) {
  using namespace std::string_literals;
  // The s suffix keeps all three characters; a plain literal would be cut at the NUL.
  EXPECT_EQ(sim::Printable("a\0b"s), "a\\x00b");
  EXPECT_EQ(sim::Printable("line\nnext\ttab\r\x1b[2J\x7f"), "line\\nnext\\ttab\\r\\x1b[2J\\x7f");
  // The backslash itself is doubled, so a name that really contains the text \x00 cannot be
  // mistaken for an escaped NUL.
  EXPECT_EQ(sim::Printable("C:\\dir \xc3\xa9"), "C:\\\\dir \xc3\xa9") << "UTF-8 stays as it is";
}

TEST_F(RaceSimTest, RunFoldersGoEvenWhenPartOfThemStays) {
  namespace fs = std::filesystem;
  // A folder a killed run left behind: its process is gone.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child still holds its process id as a zombie; after this the
  // id belongs to no running process.
  waitpid(child, nullptr, 0);
  const fs::path tmp = fs::temp_directory_path();
  const fs::path stale = tmp / ("korvanta-sim-" + std::to_string(child) + "-zzzzzz");
  fs::create_directories(stale);
  std::ofstream(stale / "prefs.db") << "left";

  // A file in this run's folder that cannot be removed at the end.
  struct Stick : sim::Observer {
    std::unique_ptr<Unremovable> stuck;
    fs::path folder;
    // The run's folder is known only once the run has opened its store, so it is taken from the
    // store's path when the race starts.
    void RaceStarted() override {
      folder = fs::path(engine::Prefs::Store().path()).parent_path();
      stuck = std::make_unique<Unremovable>(folder / "stuck");
    }
  } stick;
  sim::Options o;
  o.level = 1;
  const sim::Result r = sim::RunLevel(o, &stick);
  EXPECT_FALSE(fs::exists(stale)) << "swept: its process is gone";
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(stick.stuck);
  if (!stick.stuck->ok()) GTEST_SKIP() << "cannot make a file that stays here";
  EXPECT_TRUE(fs::exists(stick.folder / "stuck")) << "the run finished and left what it could not remove";
  // The file has to become removable again first, or the clean-up on the next line would fail on
  // it too.
  stick.stuck->Release();
  fs::remove_all(stick.folder);
}

TEST_F(RaceSimTest, EachRoundsResultGoesToTheRunsOwnEventLog) {
  // Reads the log while the run is on: the folder goes with the run.
  struct Watch : sim::Observer {
    std::vector<std::string> names;
    std::string logFolder, storeFolder;
    // The names are rebuilt from the whole log on every frame, so what remains after the run is
    // the log as it stood on the last frame that had one open. Only copies are kept, since the log
    // is closed by the time they are compared.
    void Frame() override {
      EventLog* log = AnalyticsService::Log();
      if (!log) return;
      logFolder = std::filesystem::path(log->path()).parent_path().string();
      storeFolder = std::filesystem::path(engine::Prefs::Store().path()).parent_path().string();
      names.clear();
      for (const auto& row : log->ReadAll()) names.push_back(row.name);
    }
  } watch;
  sim::Options o;
  o.level = 1;
  const sim::Result r = sim::RunLevel(o, &watch);
  ASSERT_TRUE(r.ok) << r.error;
  // One event per round, in order, numbered from 0: winning level 1 is logged as
  // GAME_CompleteLevel_0. Comparing whole vectors also catches a missing, extra or repeated event.
  std::vector<std::string> expected;
  for (const auto& round : r.rounds)
    expected.push_back((round.state == "Win" ? "GAME_CompleteLevel_" : "GAME_LossLevel_") +
                       std::to_string(o.level - 1));
  EXPECT_EQ(watch.names, expected);
  EXPECT_FALSE(watch.logFolder.empty());
  EXPECT_EQ(watch.logFolder, watch.storeFolder) << "beside the run's settings store";
  EXPECT_FALSE(AnalyticsService::IsReady()) << "closed with the run";
}
