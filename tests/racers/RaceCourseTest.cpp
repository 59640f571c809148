// A racer on a real course: placement, running and standing, a road change,
// a slide, a knock-down by a hammer, the revive on both clocks and the
// finish; and the content errors a racer survives.
#include <gtest/gtest.h>

#include "CourseFixture.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/RectTransform.h"
#include "game/GameDefine.h"

using namespace engine;

namespace {

// Roads of length 100 (a straight piece stretched 10/3) and 300 (stretched 10).
const char* kTwoRoads = R"("roadFollows":[{"idRoad":0,"position":[0,0,0],"scale":[1,1,3.3333333]},
                                          {"idRoad":0,"position":[0,0,100],"scale":[1,1,10]}])";

struct RaceCourseTest : CourseFixture {
  PlayerController* player = nullptr;
  MapManger* map = nullptr;

  void BuildLevel(const std::string& body) {
    map = Build(AddLevel(R"({"startRoad":{"position":[0,0,-4]},)" + body + "}"));
    player = map->player.get();
    ASSERT_TRUE(player && player->isSetUp());
    gm->stateGame = StateGame::Playing;
  }
  /// Runs frames until `done` or `seconds` pass; returns whether it came true.
  template <class F>
  bool RunUntil(F done, double seconds = 60.0) {
    for (int i = 0; i < int(seconds * 60.0); ++i) {
      if (done()) return true;
      world->Frames(1);
    }
    return done();
  }
  float Z() const { return player->transform()->position().z; }
  float X() const { return player->transform()->position().x; }
  float BarWidth() const { return bars[2]->imgProgess->sizeDelta().x; }
};

}  // namespace

TEST_F(RaceCourseTest, RunsTheCourseThroughEveryKindOfTrigger) {
  BuildLevel(std::string(R"("numCharacter":2,"startPosPlayer":0.5,)") + kTwoRoads + R"(,
    "traps":[{"idTrap":2,"position":[0,0,100]},
             {"idTrap":3,"position":[0,0,120]},{"idTrap":4,"position":[0,0,128]},
             {"idTrap":0,"position":[0.95,0,150]},
             {"idTrap":2,"position":[0,0,170]}],
    "revivePos":[{"position":[0,0,135],"indexRoad":1,"rangeRevive":0.1}],
    "target":{"position":[0,0,200]})");
  LogCapture log;
  SplineFollower* f = player->splineFollower.get();
  Animator* anim = player->animController.get();
  ASSERT_TRUE(f && anim && player->ragdoll);

  // Placed half-way along the first road: 50 of 400.
  EXPECT_NEAR(player->GetPercentRoad(), 0.125f, 1e-4f);
  EXPECT_NEAR(Z(), 50.0f, 0.01f);
  EXPECT_NEAR(X(), 0.95f, 0.01f) << "two racers: the player runs on the right";
  EXPECT_EQ(player->rootOffset, Vec2(0.95f, 0.0f));
  EXPECT_EQ(BarWidth(), 0.0f);

  // Runs at 8 units a second, the bar following; stops and holds.
  player->Move();
  EXPECT_EQ(f->followSpeed(), 8.0f);
  EXPECT_TRUE(anim->GetBool("Run"));
  world->Seconds(1.0);
  EXPECT_NEAR(Z(), 58.0f, 0.3f);
  EXPECT_NEAR(BarWidth(), 492.0f * player->percentRoad, 0.01f);
  EXPECT_GT(player->percentRoad, 0.125f);
  player->Stop();
  EXPECT_EQ(f->followSpeed(), 0.0f);
  EXPECT_TRUE(anim->GetBool("Idle"));
  EXPECT_FALSE(anim->GetBool("Run"));
  const float held = Z();
  const float heldBar = BarWidth();
  world->Seconds(0.5);
  EXPECT_NEAR(Z(), held, 1e-3f);
  EXPECT_EQ(BarWidth(), heldBar) << "the bar stands while the racer stands";

  // The junction trigger moves it onto the second road.
  player->Move();
  ASSERT_TRUE(RunUntil([&] { return player->currentRoad == 1; }));
  EXPECT_EQ(f->spline(), map->roadsInMap[1]->splinePath.get());
  EXPECT_LT(f->percent(), 0.01);
  EXPECT_EQ(log.Count("add new roadTriggerNextRoad   Traps"), 1);
  EXPECT_NEAR(player->GetPercentRoad(), 0.25f, 0.01f);

  // The slide trigger: sliding whatever the input until the normal trigger.
  ASSERT_TRUE(RunUntil([&] { return player->curStateAnim == StateAnim::SlideAll; }));
  EXPECT_EQ(player->curStateControl, StateControl::OnlyMove);
  EXPECT_TRUE(anim->GetBool("Slide"));
  player->Stop();
  EXPECT_TRUE(anim->GetBool("Slide")) << "standing keeps the slide pose";
  EXPECT_EQ(f->followSpeed(), 8.0f) << "a stop request does not stop a slide";
  ASSERT_TRUE(RunUntil([&] { return player->curStateAnim == StateAnim::Normal; }, 3.0));
  EXPECT_EQ(player->curStateControl, StateControl::None);
  player->Move();

  // The checkpoint is recorded, then the hammer knocks the racer down.
  ASSERT_TRUE(RunUntil([&] { return bool(player->revivePosition); }));
  EXPECT_EQ(player->revivePosition->indexRoad, 1);
  ASSERT_TRUE(RunUntil([&] { return player->curStateAlive == StateAlive::Die; }));
  EXPECT_FALSE(player->ragdoll->isKinematic());
  EXPECT_FALSE(f->follow());
  EXPECT_FALSE(anim->enabled());
  EXPECT_EQ(player->transform()->parent(), nullptr);
  const float barAtHit = BarWidth();

  // Game time holds the revive: a paused game waits however long.
  Time::timeScale(0.0f);
  world->Seconds(3.0);
  EXPECT_TRUE(player->gameObject()->activeSelf());
  EXPECT_EQ(player->curStateAlive, StateAlive::Die);
  Time::timeScale(1.0f);
  world->Seconds(1.9);
  EXPECT_TRUE(player->gameObject()->activeSelf()) << "not yet 2 s of game time";
  world->Seconds(0.15);
  EXPECT_FALSE(player->gameObject()->activeSelf()) << "the revive hides the racer";
  // The last half second runs on real time: a pause does not hold it.
  Time::timeScale(0.0f);
  world->Seconds(0.3);
  EXPECT_FALSE(player->gameObject()->activeSelf());
  world->Seconds(0.25);
  Time::timeScale(1.0f);
  EXPECT_TRUE(player->gameObject()->activeSelf());
  EXPECT_EQ(log.Count("===> Player revive"), 1);
  EXPECT_EQ(player->curStateAlive, StateAlive::Stop);
  EXPECT_TRUE(player->ragdoll->isKinematic());
  EXPECT_TRUE(anim->enabled());
  EXPECT_TRUE(anim->GetBool("Idle"));
  EXPECT_EQ(player->currentRoad, 1);
  EXPECT_NEAR(f->percent(), 0.1, 1e-6);
  EXPECT_NEAR(Z(), 130.0f, 0.05f) << "back at the checkpoint's place on its road";
  EXPECT_NEAR(X(), 0.95f, 0.01f) << "in its own lane";
  EXPECT_EQ(BarWidth(), barAtHit) << "the bar stood still while the racer lay";

  // The hammer is lifted; the racer runs on, survives a junction trigger on
  // the last road and reaches the target first.
  map->tranTraps->GetChild(3)->gameObject()->SetActive(false);
  player->Move();
  ASSERT_TRUE(RunUntil([&] { return player->curStatePlay != StatePlay::None; }));
  EXPECT_EQ(player->curStatePlay, StatePlay::Win) << "first of two: it qualifies";
  EXPECT_EQ(player->indexBroadWin, 0);
  EXPECT_EQ(gm->numComplete, 1);
  EXPECT_EQ(BarWidth(), 492.0f);
  EXPECT_EQ(player->currentRoad, 1);
  EXPECT_EQ(log.Count("Player: road trigger TriggerNextRoad leads past the last road (2 roads); staying on road 1"), 1);
}

TEST_F(RaceCourseTest, ContentErrorsAreLoggedAndTheRacerKeepsItsRoad) {
  Templates::Register("TriggerBadState", [] {
    auto g = GameObject::CreateDetached("TriggerBadState");
    g->layer(int(LayerInGame::ChangeState));
    g->tag("Flying");
    auto* box = g->AddComponent<BoxCollider>();
    box->isTrigger(true);
    box->size(Vec3(5, 3, 0.6f));
    box->center(Vec3(0, 1.5f, 0));
    return g;
  });
  Write("PrefabsCache", R"({"roads":["RoadStraight"],"traps":["TrapHammer","TriggerNextRoad","TriggerBadState"],
                           "revivePrefabs":"Checkpoint","cameraState":"CameraTrigger","deco":[]})");
  PrefabsCache::Unload();
  struct Case {
    const char* why;
    const char* course;
    const char* line;
  } cases[] = {
      {"a road change on the last road", R"("traps":[{"idTrap":1,"position":[0,0,10]}])",
       "Player: road trigger TriggerNextRoad leads past the last road (1 roads); staying on road 0"},
      {"a state trigger naming no movement state", R"("traps":[{"idTrap":2,"position":[0,0,10]}])",
       "Player: state trigger TriggerBadState has tag 'Flying', which names no movement state; ignored"},
      {"a checkpoint naming a road outside the chain",
       R"("revivePos":[{"position":[0,0,5],"indexRoad":0,"rangeRevive":0.5}],"traps":[{"idTrap":0,"position":[0.95,0,10]}])",
       "Player: checkpoint Checkpoint names road 4 outside the chain of 1 roads; staying on road 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fresh();
    levels.clear();
    BuildLevel(std::string(R"("startPosPlayer":0.0,"roadFollows":[{"idRoad":0,"position":[0,0,0]}],)") + c.course +
               R"(,"target":{"position":[0,0,28]})");
    // The level reader refuses a bad road index, so the bad checkpoint is made after the build.
    if (map->tranformRevive->childCount() > 0)
      map->tranformRevive->GetChild(0)->gameObject()->GetComponent<RevivePosition>()->indexRoad = 4;
    LogCapture log;
    player->Move();
    world->Seconds(2.0);
    if (player->curStateAlive == StateAlive::Die) {
      // It comes back where it fell, on the hammer: lift the hammer first.
      map->tranTraps->GetChild(0)->gameObject()->SetActive(false);
      world->Seconds(2.6);
    }
    EXPECT_EQ(log.Count(c.line), 1);
    EXPECT_EQ(player->currentRoad, 0);
    EXPECT_EQ(player->curStateAnim, StateAnim::Normal);
    EXPECT_EQ(player->splineFollower->spline(), map->roadsInMap[0]->splinePath.get());
    EXPECT_TRUE(player->splineFollower->follow());
    player->Move();
    world->Seconds(1.0);
    EXPECT_GT(player->splineFollower->percent(), 0.4) << "it keeps running along its road";
  }
}
