// The race simulator on the shipped levels: outcomes by player policy,
// same-seed runs giving identical JSON, and the errors it reports.
#include <gtest/gtest.h>

#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "world/LevelData.h"

namespace {

struct RaceSimTest : ::testing::Test {
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
    AssetDataCache::Unload();
  }
  void TearDown() override { engine::Log::SetConsole(true); }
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
      {"holding collects every bonus coin", 3, sim::Policy::Hold, "Win", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const sim::Result r = Run(c.level, c.policy);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.rounds.size(), 1u);
    EXPECT_EQ(r.rounds[0].state, c.state);
    EXPECT_EQ(r.totalCoins - r.coinsBefore, c.coins);
    const sim::RacerResult& you = r.rounds[0].racers[0];
    EXPECT_TRUE(you.isPlayer);
    EXPECT_EQ(you.place, std::string(c.state) == "Win" ? 1 : 2);
    EXPECT_EQ(you.finishTime >= 0.0, std::string(c.state) == "Win");
  }
}

TEST_F(RaceSimTest, SameSeedGivesIdenticalJson) {
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    const std::string a = sim::ToJson(Run(level, sim::Policy::Bot, 42));
    const std::string b = sim::ToJson(Run(level, sim::Policy::Bot, 42));
    EXPECT_EQ(a, b);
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
