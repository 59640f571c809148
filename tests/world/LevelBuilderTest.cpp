// The level builder on the real templates: racer counts and lanes by level
// and round, easy modes, the bonus placing, the finishing board and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "../racers/CourseFixture.h"
#include "engine/core/Random.h"
#include "engine/spline/SplineFollower.h"
#include "game/GameDefine.h"
#include "obstacles/RoationOnject.h"

using namespace engine;

namespace {

// Builds a small level: one road with id 0, a start piece at z -4 and a target at z 28.
// LevelJson(1, true) begins {"numCharacter":1,"isLevelBonus":true, and the count stays unquoted
// because the reader wants a number.
std::string LevelJson(int racers, bool bonus = false) {
  return R"({"numCharacter":)" + std::to_string(racers) + R"(,"isLevelBonus":)" + (bonus ? "true" : "false") +
         R"(,"startPosPlayer":0.1,"startRoad":{"position":[0,0,-4]},"target":{"position":[0,0,28]},
            "roadFollows":[{"idRoad":0,"position":[0,0,0]}]})";
}

struct LevelBuilderTest : CourseFixture {
  // A racer's lane is the offset held by its spline follower, x being sideways: -0.95 and 0.95 are
  // the two sides and 0 is the middle.
  Vec2 Lane(CharacterController* c) { return c->splineFollower->motionOffset(); }
};

}  // namespace

TEST_F(LevelBuilderTest, RacerCountsLanesAndEasyModes) {
  struct Case {
    const char* why;
    // index picks the level in the list, and zone is the round counted from 0, so zone 1 is round
    // 2.
    int racers, index, zone;
    // Racers expected to run once the level is built. Round 2 keeps 2 of the level's 3, and the
    // player's starting place follows as number - 1.
    int number;
    float playerLane;
    bool secondAi;
  } cases[] = {
      {"three racers, round 1: player in the middle", 3, 0, 0, 3, 0.0f, true},
      {"three racers, round 2: against the first round's winner", 3, 0, 1, 2, 0.95f, false},
      {"two racers at index 10", 2, 10, 0, 2, 0.95f, false},
      {"two racers at index 11", 2, 11, 0, 2, 0.95f, false},
  };
  // Twelve levels make indices 10 and 11 exist, the last easy index and the first one past it.
  // Only index 0 gets three racers.
  for (int i = 0; i < 12; ++i) AddLevel(LevelJson(i == 0 ? 3 : 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fresh();
    // Set before Build, because the round 2 opponent takes its name from here while the level is
    // built.
    gm->nameEWin = "Winner";
    MapManger* m = Build(c.index, c.zone);
    ASSERT_TRUE(m);
    EnemyController* e0 = m->enemies[0].get();
    EnemyController* e1 = m->enemies[1].get();
    EXPECT_EQ(m->numberCharacter, c.number);
    EXPECT_EQ(Lane(m->player.get()), Vec2(c.playerLane, 0.0f));
    EXPECT_EQ(Lane(e0), Vec2(-0.95f, 0.0f));
    // The second AI racer exists even when it does not race; it is switched off instead, so a
    // non-null pointer does not mean a racer is running.
    EXPECT_EQ(e1->gameObject()->activeSelf(), c.secondAi);
    EXPECT_EQ(bars[1]->gameObject()->activeSelf(), c.secondAi);
    EXPECT_TRUE(bars[0]->gameObject()->activeSelf());
    EXPECT_EQ(m->player->indexBroadWin, c.number - 1);
    // The player keeps the third bar even in a race of two, where bars[1] is the one left idle.
    EXPECT_EQ(m->player->progress.get(), bars[2].get());
    EXPECT_EQ(e0->progress.get(), bars[0].get());
    if (c.number == 3) {
      EXPECT_EQ(Lane(e1), Vec2(0.95f, 0.0f));
      // Which of the two is easy is left open; the flags just have to differ.
      EXPECT_NE(e0->ezLevel, e1->ezLevel) << "exactly one AI racer is easy";
      EXPECT_NE(e0->nameCharacter, "");
    } else if (c.zone == 1) {
      EXPECT_EQ(e0->nameCharacter, "Winner");
      EXPECT_EQ(e0->indexBroadWin, 1);
    } else {
      EXPECT_EQ(e0->ezLevel, c.index <= 10);
      EXPECT_EQ(e0->speed, c.index <= 10 ? 6.5f : 7.2f);
    }
  }
}

// A lone racer gets the middle lane and place 1 - 1 = 0. Both AI racers and their bars are still
// built, but switched off.
TEST_F(LevelBuilderTest, BonusLevelRunsThePlayerAlone) {
  MapManger* m = Build(AddLevel(LevelJson(1, true)));
  EXPECT_EQ(Lane(m->player.get()), Vec2(0.0f));
  EXPECT_EQ(m->player->indexBroadWin, 0);
  EXPECT_TRUE(m->player->gameObject()->activeSelf());
  EXPECT_FALSE(m->enemies[0]->gameObject()->activeSelf());
  EXPECT_FALSE(m->enemies[1]->gameObject()->activeSelf());
  EXPECT_FALSE(bars[0]->gameObject()->activeSelf());
  EXPECT_FALSE(bars[1]->gameObject()->activeSelf());
  EXPECT_TRUE(bars[2]->gameObject()->activeSelf());
}

TEST_F(LevelBuilderTest, BoardOrdersFinishersThenProgressWithTiesToTheFirstAi) {
  struct Case {
    const char* why;
    // Places set by hand, 0 being first. When both AI racers hold 2, p0 and p1 decide between
    // them: 0.3 against 0.6 puts AI racer 1 ahead, which gives {0, 2, 1}.
    int player, ai0, ai1;
    float p0, p1;
    int board[3];  // 0 player, 1 AI racer 0, 2 AI racer 1
  } cases[] = {
      {"player first, AI 1 further on", 0, 2, 2, 0.3f, 0.6f, {0, 2, 1}},
      {"player first, AI 0 further on", 0, 2, 2, 0.7f, 0.6f, {0, 1, 2}},
      {"player first, a tie", 0, 2, 2, 0.5f, 0.5f, {0, 1, 2}},
      {"player second behind AI 1", 1, 2, 0, 0.5f, 1.0f, {2, 0, 1}},
  };
  const int index = AddLevel(LevelJson(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fresh();
    MapManger* m = Build(index);
    CharacterController* racers[3] = {m->player.get(), m->enemies[0].get(), m->enemies[1].get()};
    // These overwrite the places Build handed out, so they must come after it and before the board
    // is set up.
    m->player->indexBroadWin = c.player;
    m->enemies[0]->indexBroadWin = c.ai0;
    m->enemies[1]->indexBroadWin = c.ai1;
    m->enemies[0]->percentRoad = c.p0;
    m->enemies[1]->percentRoad = c.p1;
    m->SetUpBoardCharacter();
    ASSERT_EQ(gm->characterBoard.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gm->characterBoard[size_t(i)].get(), racers[c.board[i]]) << "slot " << i;
    EXPECT_EQ(gm->indexWin, c.player);
    // In the last case AI racer 1 heads the board and leaves its name here, while indexWin holds
    // the player's own place, 1.
    EXPECT_EQ(gm->nameEWin, racers[c.board[0]]->nameCharacter);
  }
}

TEST_F(LevelBuilderTest, RandomNameDrawsDistinctNamesAndKeepsTheLibrary) {
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // Drawing reorders the library, so sorted copies are compared: a lost or added name still shows,
  // a moved one does not.
  const std::vector<std::string> before = sorted(GameDefine::namesLib);
  EXPECT_TRUE(MapManger::RandomName(0).empty());
  for (int seed = 0; seed < 200; ++seed) {
    // Seeding makes a draw repeatable, but the library keeps the order left by earlier seeds, so a
    // failing seed may pass when run alone.
    Random::InitState(seed);
    const std::vector<std::string> names = MapManger::RandomName(2);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[0] != names[1] || names[0] == "Anna") << "only the doubled entry can repeat";
    EXPECT_EQ(std::vector<std::string>(GameDefine::namesLib.end() - 2, GameDefine::namesLib.end()), names)
        << "drawn names go back at the end";
  }
  EXPECT_EQ(sorted(GameDefine::namesLib), before);
}

TEST_F(LevelBuilderTest, RaceRewardsStopAtTheLargestStoredInt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const int two = AddLevel(LevelJson(2));
  const int bonus = AddLevel(LevelJson(1, true));
  MapManger* m = Build(two);
  gm->stateGame = StateGame::Playing;
  // The total starts at the limit, so adding 100 in plain int arithmetic would overflow.
  DataCache::TotalCoins(kMax);
  m->player->Win();
  EXPECT_EQ(DataCache::TotalCoins(), kMax) << "a win's 100 coins do not wrap the total";

  Fresh();
  m = Build(bonus);
  m->CoinsBonus = 300;
  // The total starts 100 below the limit, which 300 bonus coins would pass by 200.
  DataCache::TotalCoins(kMax - 100);
  m->player->SetBonusLevelEnd();
  EXPECT_EQ(DataCache::TotalCoins(), kMax) << "nor do a bonus run's coins";
}

// A swinging trap fixes both ends of its swing when it is made, so it must be
// made already turned the way the level places it: on a road heading along +x
// the drum swings about that heading, not about the unturned one.
TEST_F(LevelBuilderTest, TrapsAreMadeInTheirPlacedOrientation) {
  const PrefabsCache* cache = PrefabsCache::Instance();
  ASSERT_TRUE(cache);
  // A trap's id is its position in the catalogue, so it is looked up by name and survives a
  // reordering of the list.
  const auto it = std::find(cache->traps.begin(), cache->traps.end(), "TrapRollerSwing");
  ASSERT_NE(it, cache->traps.end());
  const int id = int(it - cache->traps.begin());
  MapManger* m = Build(AddLevel(
      R"({"numCharacter":2,"startPosPlayer":0.1,"startRoad":{"position":[0,0,-4]},"target":{"position":[0,0,28]},
          "roadFollows":[{"idRoad":0,"position":[0,0,0]}],
          "traps":[{"idTrap":)" +
      std::to_string(id) + R"(,"position":[0,0,15],"rotation":[0,90,0]}]})"));
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->tranTraps);
  std::vector<RoationOnject*> swings;
  m->tranTraps->gameObject()->GetComponentsInChildren<RoationOnject>(swings);
  // Without a swing the loop below would check nothing and pass.
  ASSERT_FALSE(swings.empty());
  for (RoationOnject* r : swings) {
    const Quat start = Euler(r->startRot);
    // A quarter turn about y takes +z onto the x axis, so x is 1 or -1 and its sign is ignored. A
    // swing fixed before the turn would give an x near 0.
    const Vec3 heading = start * Vec3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(std::abs(heading.x), 1.0f, 1e-3f) << "the swing's rest end keeps the placed heading";
  }
}
