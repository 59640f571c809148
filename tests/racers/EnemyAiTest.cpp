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
  ai->checkStop = 0;
  ai->timeStop = 30;
  EXPECT_EQ(StepsUntilChange(), 32) << "stops once checkStop exceeds timeStop";
  EXPECT_TRUE(ai->isHitDeteck);
  EXPECT_EQ(ai->curStateAlive, StateAlive::Stop);
  EXPECT_EQ(ai->checkStop, 1);
  EXPECT_GE(ai->timeStop, 20.0f);
  EXPECT_LE(ai->timeStop, 49.0f);
  EXPECT_EQ(StepsUntilChange(), 151) << "runs anyway once checkStop exceeds 150";
  EXPECT_EQ(ai->curStateAlive, StateAlive::Move);
  ai->timeStop = 30;
  EXPECT_EQ(StepsUntilChange(), 31) << "right after giving up it runs on past the trap (the give-up step counts)";
}

TEST_F(EnemyAiTest, RunsAgainOnAClearWayAfterTimeMoveAndTheEasyRacerReactsOnAThird) {
  Start("");
  ai->Stop();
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
    ai->checkMove = 100;
    ai->CheckTrap();
    reacted += ai->curStateAlive == StateAlive::Move;
  }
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
