// The AI racer's decisions: patience at a trap, giving up, the clear way,
// the easy racer's reactions, the restart after a revive and the looks.
#include <gtest/gtest.h>

#include "../TestLevel.h"
#include "CourseFixture.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"
#include "shop/ShopData.h"

using namespace engine;

namespace {

// Drives one AI racer's decisions call by call on a straight two-racer level. Start builds the
// level, takes the first opponent and switches the race on; from then on frames run only where a
// test asks for them, so the racer stays in place and each CheckTrap made by hand is one step. The
// tests pin the wait counters, count the calls until the state flips, and compare that with an
// exact number or the range of a random draw.
std::string Level(const std::string& traps) {
  return testgame::StraightLevel(2, 28.0f, false, R"(,"traps":[)" + traps + "]");
}

struct EnemyAiTest : CourseFixture {
  EnemyController* ai = nullptr;
  MapManger* map = nullptr;
  void Start(const std::string& traps) {
    map = Build(AddLevel(Level(traps)));
    ai = map->enemies[0].get();
    ai->SetLevelMap(false);  // the first levels' AI is easy
    gm->stateGame = StateGame::Playing;
  }
  /// Calls the trap check until the racer's state changes; returns the number of calls.
  int StepsUntilChange(int limit = 400) {
    const StateAlive before = ai->curStateAlive;
    for (int i = 1; i <= limit; ++i) {
      ai->CheckTrap();
      if (ai->curStateAlive != before) return i;
    }
    // Minus one matches no expected count, so a racer that does not change state fails the check
    // instead of hanging it. The default limit of 400 leaves room for the longest wait counted
    // here, 151 calls.
    return -1;
  }
};

// A hammer in the AI's lane, its near side 0.8 ahead of the look-ahead box
// at the start (a shape overlapping the box where the sweep starts is not seen).
const char* kHammerAhead = R"({"idTrap":0,"position":[-0.95,0,5.5]})";

}  // namespace

TEST_F(EnemyAiTest, WaitsAtASeenTrapOnlyAfterItsPatienceAndGivesUpAfter150Steps) {
  Start(kHammerAhead);
  ai->Move();
  // The expected count fits a comparison made before the increment: starting from 0 with a
  // patience of 30, call 31 still sees 30, and call 32 sees 31 and stops the racer.
  ai->checkStop = 0;
  ai->timeStop = 30;
  EXPECT_EQ(StepsUntilChange(), 32) << "stops once checkStop exceeds timeStop";
  EXPECT_TRUE(ai->isHitDeteck);
  EXPECT_EQ(ai->curStateAlive, StateAlive::Stop);
  EXPECT_EQ(ai->checkStop, 1);
  EXPECT_GE(ai->timeStop, 20.0f);
  EXPECT_LE(ai->timeStop, 49.0f);
  // The stop left checkStop at 1, so call 151 is the first to see a value above 150.
  EXPECT_EQ(StepsUntilChange(), 151) << "runs anyway once checkStop exceeds 150";
  EXPECT_EQ(ai->curStateAlive, StateAlive::Move);
  ai->timeStop = 30;
  EXPECT_EQ(StepsUntilChange(), 31) << "right after giving up it runs on past the trap (the give-up step counts)";
}

TEST_F(EnemyAiTest, RunsAgainOnAClearWayAfterTimeMoveAndTheEasyRacerReactsOnAThird) {
  Start("");
  ai->Stop();
  // Counted as at a trap: from 0 with timeMove 20, call 22 is the first to see 21.
  ai->checkMove = 0;
  ai->timeMove = 20;
  EXPECT_EQ(StepsUntilChange(), 22);
  EXPECT_FALSE(ai->isHitDeteck);

  ai->SetLevelMap(true);
  EXPECT_EQ(ai->speed, 6.5f);
  Random::InitState(7);
  int reacted = 0;
  const int trials = 3000;
  for (int i = 0; i < trials; ++i) {
    ai->Stop();
    // A checkMove of 100 puts the clear-way wait behind it, so the one-in-three draw alone decides
    // whether this single call sets the racer running.
    ai->checkMove = 100;
    ai->CheckTrap();
    reacted += ai->curStateAlive == StateAlive::Move;
  }
  // Of 3000 trials 1000 should react, with a standard deviation of about 26, so 90 allows some
  // three and a half deviations; the fixed seed makes the result repeat.
  EXPECT_NEAR(reacted, trials / 3, 90) << "one step in three";
}

TEST_F(EnemyAiTest, RestartsBetweenHalfASecondAndOneAndAHalfAfterTheRevive) {
  Start("");
  gm->stateGame = StateGame::None;  // no decisions of its own in the way
  std::vector<double> restarts;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    Random::InitState(seed);
    ai->Stop();
    ai->Revive();
    int frames = 0;
    // 200 frames are 3.33 s, well past the upper bound below, so a racer that does not restart
    // fails there rather than looping for ever.
    while (ai->curStateAlive != StateAlive::Move && frames < 200) {
      world->Frames(1);
      ++frames;
    }
    restarts.push_back(frames / 60.0);
    EXPECT_GE(frames / 60.0, 0.5 - 1e-9);
    EXPECT_LE(frames / 60.0, 1.5 + 1.0 / 60.0);
  }
  EXPECT_NE(*std::min_element(restarts.begin(), restarts.end()), *std::max_element(restarts.begin(), restarts.end()));
}

TEST_F(EnemyAiTest, SecondRoundOpponentWearsTheWinnersLook) {
  const ShopData* shop = ShopData::Load(EnemyController::kEnemyCatalogue);
  ASSERT_TRUE(shop && shop->skinInfos.size() > 3 && shop->hatInfors.size() > 2);
  struct Case {
    const char* why;
    // The skin is an index into the enemy catalogue's skinInfos, not an item id; a negative hat
    // means none.
    int skin, hat;
  } cases[] = {{"winner with a hat", 3, 2}, {"winner without a hat", 5, -1}};
  const int index = AddLevel(Level(""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fresh();
    gm->idSkinEWin = c.skin;
    gm->idHatEWin = c.hat;
    map = Build(index, 1);
    ai = map->enemies[0].get();
    auto* model = ai->skin->gameObject()->GetComponent<SkinModel>();
    ASSERT_TRUE(model && !model->bodyRenderers.empty() && model->tranHat);
    EXPECT_EQ(model->bodyRenderers[0]->material(), RacerLook::SkinMaterial(shop->skinInfos[size_t(c.skin)].material));
    EXPECT_EQ(model->tranHat->childCount(), c.hat >= 0 ? 1 : 0);
  }
}

// No course is needed, as NoteDown is called on a bare controller. In the first row 566.5 lies 4 m
// from the spot at 570.5, joins it and pulls it back to 566.5; 570.6 is then 4.1 m away and still
// joins. In the second, 106 is 6 m from 100 and opens a spot of its own.
TEST(EnemyAiSpots, DownsNearOneAnotherAreOneSpotAndTheOldestSpotGivesWay) {
  struct Case {
    const char* why;
    std::vector<float> downs;
    std::vector<std::pair<float, int>> spots;  // where each spot is, and its downs
  } cases[] = {
      {"a trap whose parts strike 4 m apart: one spot, at the nearer down", {570.5f, 566.5f, 570.6f}, {{566.5f, 3}}},
      {"6 m apart: two spots", {100.0f, 106.0f, 100.2f}, {{100.0f, 2}, {106.0f, 1}}},
      {"a ninth spot pushes out the first",
       {10, 20, 30, 40, 50, 60, 70, 80, 90},
       {{20, 1}, {30, 1}, {40, 1}, {50, 1}, {60, 1}, {70, 1}, {80, 1}, {90, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EnemyController ai;
    for (float at : c.downs) ai.NoteDown(at);
    ASSERT_EQ(ai.downSpotsUsed, int(c.spots.size()));
    for (size_t i = 0; i < c.spots.size(); ++i) {
      EXPECT_FLOAT_EQ(ai.downSpots[i].at, c.spots[i].first);
      EXPECT_EQ(ai.downSpots[i].downs, c.spots[i].second);
      EXPECT_EQ(ai.downSpots[i].wary, c.spots[i].second >= 2) << "after the second down there it takes care";
    }
  }
}

TEST_F(EnemyAiTest, TwoKnockDownsAtASpotMakeItHoldBackBeforeItOnItsNextApproach) {
  Start("");
  Random::InitState(3);
  ai->Move();
  ai->GetPercentRoad();
  const float here = ai->CourseMetres();
  ai->SetDiedState(nullptr);
  ASSERT_EQ(ai->downSpotsUsed, 1);
  EXPECT_NEAR(ai->downSpots[0].at, here, 1e-3f);
  EXPECT_FALSE(ai->downSpots[0].wary) << "one down may be bad luck";
  // Put back on its feet by hand, without Revive and its random delay, so the second knock-down
  // falls on the same metre.
  ai->curStateAlive = StateAlive::Stop;
  ai->SetDiedState(nullptr);
  EXPECT_EQ(ai->downSpots[0].downs, 2);
  EXPECT_TRUE(ai->downSpots[0].wary);

  // Back on its feet a few metres before the spot, the way clear and its
  // clear-way patience long spent: without the spot it would run on at once.
  struct Case {
    const char* why;
    float ahead;
    bool holds;
  } cases[] = {{"the spot 2 m ahead", 2.0f, true},
               {"4 m ahead with no trap in sight: not yet", 4.0f, false},
               {"behind it", -1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ai->wary = EnemyController::Wary::None;
    ai->curStateAlive = StateAlive::Stop;
    // Rewrites the whole spot for each case, with wary set again, because a hold-back in the case
    // before has cleared it.
    ai->downSpots[0] = {here + c.ahead, 2, true};
    ai->checkMove = 1000;
    ai->timeMove = 20;
    EXPECT_EQ(StepsUntilChange(), 1) << "the clear-way rule sets it running";
    ai->CheckTrap();
    if (!c.holds) {
      EXPECT_EQ(ai->curStateAlive, StateAlive::Move);
      continue;
    }
    ASSERT_EQ(ai->curStateAlive, StateAlive::Stop) << "it holds back";
    const int drawn = ai->holdBack;
    EXPECT_GE(drawn, EnemyController::kHoldBackLeast);
    EXPECT_LT(drawn, 2 * EnemyController::kHoldBackPerDown);
    EXPECT_EQ(StepsUntilChange(), drawn) << "seeing no danger it waits its drawn time, whatever checkMove says";
    EXPECT_FALSE(ai->downSpots[0].wary) << "once per knock-down";
    ai->Stop();
    // The spot is still 2 m ahead with two downs on record; its cleared wary flag is what lets the
    // racer run at the first call.
    ai->checkMove = 1000;
    EXPECT_EQ(StepsUntilChange(), 1) << "no second hold-back for the same down";
  }
}

TEST_F(EnemyAiTest, HoldingBackItWaitsWhileItSeesTheDangerAndRunsABeatAfterItGoes) {
  Start(kHammerAhead);
  Random::InitState(5);
  ai->GetPercentRoad();
  ai->Move();
  // Knocked down here twice; the hammer stands on the way to the spot.
  const float spot = ai->CourseMetres() + 5.0f;
  ai->NoteDown(spot);
  ai->NoteDown(spot);
  // With an empty road a spot 4 m ahead was still too far to matter, so at 5 m it is the hammer in
  // sight that makes the racer hold back.
  ai->CheckTrap();
  ai->CheckTrap();
  ASSERT_EQ(ai->wary, EnemyController::Wary::Holding) << "seeing the trap, it holds back within 6 m of the spot";
  ASSERT_EQ(ai->curStateAlive, StateAlive::Stop);
  // 200 calls also outlast the 150 after which an ordinary stop at a trap is given up.
  for (int i = 0; i < 200; ++i) ai->CheckTrap();
  EXPECT_EQ(ai->curStateAlive, StateAlive::Stop) << "past its drawn wait, the danger is still there";
  EXPECT_TRUE(ai->sawDanger);

  ASSERT_GT(map->tranTraps->childCount(), 0);
  map->tranTraps->GetChild(0)->gameObject()->SetActive(false);
  const int beat = StepsUntilChange();
  EXPECT_GE(beat, 1);
  EXPECT_LE(beat, EnemyController::kBeatLeast + 2 * EnemyController::kBeatPerDown)
      << "a short beat once the way is clear";
  EXPECT_EQ(ai->curStateAlive, StateAlive::Move);
}
