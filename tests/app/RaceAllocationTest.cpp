// Racing allocates nothing: every ordinary frame of a whole race on the
// shipped level 2, as the simulator plays it, from the first frame after the
// count-down to the one before the result is decided (that frame may
// allocate: screens open). Measured on the first race of a fresh process, so
// a panel shown for the first time, a camera trigger, the round banner, a
// sound stopped by the finger and the physics world all count.
#include <gtest/gtest.h>

#include "../engine/render/AllocationCounter.h"
#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "world/LevelData.h"

namespace {

/// Allocations of the frames on which the race was still being played.
struct OrdinaryFrames final : sim::Observer {
  bool counting = false;
  long allocations = 0;
  int frames = 0;

  void RaceStarted() override {
    counting = true;
    engine::testing::CountAllocations(true);
  }
  void Frame() override {
    if (!counting) return;
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->stateGame == StateGame::Playing) {
      allocations = engine::testing::AllocationCount();
      ++frames;
      return;
    }
    engine::testing::CountAllocations(false);
    counting = false;
  }
};

}  // namespace

TEST(RaceAllocations, OrdinaryFramesOfAWholeRaceAllocateNothing) {
  if (!engine::testing::AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns operator new";
  engine::Log::SetConsole(false);
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  AssetDataCache::Unload();
  struct Case {
    const char* why;
    sim::Policy policy;
    bool knockedDown;
  } cases[] = {
      {"the careful bot wins without a fall", sim::Policy::Bot, false},
      {"holding on runs into the hammer: knock-downs and revives", sim::Policy::Hold, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    sim::Options o;
    o.level = 3;  // two lifting hammers on straight roads
    o.player = c.policy;
    OrdinaryFrames meter;
    const sim::Result r = sim::RunLevel(o, &meter);
    engine::testing::CountAllocations(false);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(r.rounds.empty());
    ASSERT_FALSE(r.rounds[0].racers.empty());
    EXPECT_GT(meter.frames, 600) << "a whole race of more than ten seconds was measured";
    EXPECT_EQ(r.rounds[0].racers[0].knockDowns > 0, c.knockedDown) << "the case plays the frames it is about";
    EXPECT_EQ(meter.allocations, 0) << "over " << meter.frames << " racing frames";
  }
  engine::Log::SetConsole(true);
}
