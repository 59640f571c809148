// Racing allocates nothing: every ordinary frame of a whole race on the
// shipped levels (between them every road piece), as the simulator plays it, from the first frame after the
// count-down to the one before the result is decided (that frame may
// allocate: screens open). Measured on the first race of a fresh process, so
// a panel shown for the first time, a camera trigger, the round banner, a
// sound stopped by the finger and the physics world all count, Bullet's own
// allocations included (they go through operator new).
#include <gtest/gtest.h>

#include "../engine/render/AllocationCounter.h"
#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/net/WebClient.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "world/LevelData.h"

namespace {

/// Allocations of the frames on which the race was still being played.
/// A frame on which a web reply came in (the connectivity check started at
/// load, answered whenever the network answers: on a slow or loaded machine
/// in the middle of the race) is not an ordinary one and is left out.
struct OrdinaryFrames final : sim::Observer {
  bool counting = false;
  long allocations = 0, seen = 0;
  int frames = 0, replyFrames = 0;
  int webPending = 0;

  void RaceStarted() override {
    counting = true;
    seen = 0;
    webPending = engine::WebClient::Instance().pending();
    engine::testing::CountAllocations(true);
  }
  void Frame() override {
    if (!counting) return;
    const long now = engine::testing::AllocationCount();
    const long made = now - seen;
    seen = now;
    GameManager* gm = GameManager::Instance.get();
    // The player's finish frame is not an ordinary one, even where the race
    // goes on for the others (three racers): counting ends before it.
    PlayerController* player = PlayerController::Instance.get();
    const bool finished = player && player->curStatePlay != StatePlay::None;
    if (gm && gm->stateGame == StateGame::Playing && !finished) {
      const int pending = engine::WebClient::Instance().pending();
      const bool reply = pending < webPending;
      webPending = pending;
      if (reply)
        ++replyFrames;
      else
        allocations += made;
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
    int level;
    sim::Policy policy;
    int knockedDown;  // -1: either way
  } cases[] = {
      {"level 3, the careful bot wins without a fall", 3, sim::Policy::Bot, 0},
      {"level 3, holding on runs into the hammer: knock-downs and revives", 3, sim::Policy::Hold, 1},
      // Shipped levels with lane changes, rides on moving pieces and carriers,
      // movement-state pieces and most trap families between them.
      {"level 5", 5, sim::Policy::Bot, -1},
      {"level 8, a bonus level: coin pick-ups with their sparks and sound", 8, sim::Policy::Bot, -1},
      {"level 10", 10, sim::Policy::Bot, -1},
      {"level 13", 13, sim::Policy::Bot, -1},
      {"level 15", 15, sim::Policy::Bot, -1},
      {"level 18", 18, sim::Policy::Bot, -1},
      {"level 27", 27, sim::Policy::Bot, -1},
      {"level 36", 36, sim::Policy::Bot, -1},
      {"level 60", 60, sim::Policy::Bot, -1},
      {"level 71, shakers picked a few at a time", 71, sim::Policy::Bot, -1},
      {"level 99", 99, sim::Policy::Bot, -1},
      // The longest races, with the most knock-downs of the AI racers: limp
      // ragdolls, revives, and Bullet's broadphase busy moving proxies.
      {"level 2", 2, sim::Policy::Bot, -1},
      {"level 85", 85, sim::Policy::Bot, -1},
      {"level 87", 87, sim::Policy::Bot, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    sim::Options o;
    o.level = c.level;
    o.player = c.policy;
    OrdinaryFrames meter;
    const sim::Result r = sim::RunLevel(o, &meter);
    engine::testing::CountAllocations(false);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(r.rounds.empty());
    ASSERT_FALSE(r.rounds[0].racers.empty());
    EXPECT_GT(meter.frames, 600) << "a whole race of more than ten seconds was measured";
    if (c.knockedDown >= 0) {
      EXPECT_EQ(r.rounds[0].racers[0].knockDowns > 0, c.knockedDown == 1) << "the case plays the frames it is about";
    }
    EXPECT_LE(meter.replyFrames, 2) << "only the load's own requests may answer during the race";
    EXPECT_EQ(meter.allocations, 0) << "over " << meter.frames - meter.replyFrames << " racing frames";
  }
  engine::Log::SetConsole(true);
}
