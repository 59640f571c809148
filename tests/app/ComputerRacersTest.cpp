// The computer racers on the shipped levels whose traps used to catch them in
// a loop with the trap's timing (the same knock-down after every revive, on
// every seed): against a player who never presses, every AI racer reaches the
// target within 150 s of race on every seed tried, and a seed replays exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SanitizerBuild.h"
#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "world/LevelData.h"

namespace {

struct ComputerRacers : ::testing::Test {
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
    AssetDataCache::Unload();
  }
  void TearDown() override { engine::Log::SetConsole(true); }
  static sim::Result Run(int level, uint64_t seed) {
    sim::Options o;
    o.level = level;
    o.seed = seed;
    o.player = sim::Policy::Idle;
    o.limitSeconds = 150.0;
    return sim::RunLevel(o);
  }
};

}  // namespace

TEST_F(ComputerRacers, FinishTheHardestShippedLevelsOnEverySeedWithin150s) {
  // The spring pusher, the rattling spikes and closing doors, the lifting
  // hammer, the turntables and the ferries of the last tenth of the list.
  // Under the sanitizers a race runs many times slower: they play a sample
  // (the memory checks see the same code); the plain build plays the table.
  const std::vector<int> levels =
      testbuild::kSanitized ? std::vector<int>{84, 87} : std::vector<int>{84, 85, 86, 87, 90, 94, 95, 97, 98, 102};
  const std::vector<uint64_t> seeds =
      testbuild::kSanitized ? std::vector<uint64_t>{1, 2} : std::vector<uint64_t>{1, 2, 3, 4};
  for (int level : levels) {
    std::string last;
    for (uint64_t seed : seeds) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", seed " << seed);
      const sim::Result r = Run(level, seed);
      ASSERT_TRUE(r.ok) << r.error;
      ASSERT_EQ(r.rounds.size(), 1u);
      int ais = 0;
      for (const sim::RacerResult& x : r.rounds[0].racers) {
        if (x.isPlayer) continue;
        ++ais;
        EXPECT_GE(x.finishTime, 0.0) << x.name << " did not finish";
        EXPECT_LE(x.finishTime, 150.0) << x.name;
      }
      EXPECT_GE(ais, 1);
      last = sim::ToJson(r);
    }
    SCOPED_TRACE(level);
    // Replayed, the last seed gives the same race to the byte.
    EXPECT_EQ(sim::ToJson(Run(level, seeds.back())), last);
  }
}
