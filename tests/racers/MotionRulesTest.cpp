// How a racer moves under the course's triggers, one row per rule: the
// speeds each movement state sets, the free-motion steps off the road, the
// offset tweens, a road index advanced in place, the carriers that take a
// racer along and let it go, and a hammer that fells without throwing.
// Every value below is the game's rule, written out rather than read from
// the racer's code, so a changed constant shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CourseFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameDefine.h"
#include "world/TriggerProps.h"

using namespace engine;

namespace {

// Two straight roads of 30, end to end; every racer starts at 3 on the first.
const char* kCourse = R"({"numCharacter":2,"startPosPlayer":0.1,"startRoad":{"position":[0,0,-4]},
  "roadFollows":[{"idRoad":0,"position":[0,0,0]},{"idRoad":0,"position":[0,0,30]}],
  "target":{"position":[0,0,58]}})";

struct MotionRulesTest : CourseFixture {
  MapManger* map = nullptr;
  PlayerController* racer = nullptr;
  SplineFollower* follower = nullptr;

  /// A fresh engine with the course built and the race on; false if the racer did not bind.
  bool SetUpCourse() {
    Fresh();
    levels.clear();
    map = Build(AddLevel(kCourse));
    racer = map ? map->player.get() : nullptr;
    follower = racer ? racer->splineFollower.get() : nullptr;
    gm->stateGame = StateGame::Playing;
    return racer && racer->isSetUp() && follower;
  }
  /// A trigger across the road at `z`, as the course's trigger pieces are.
  GameObject* Trigger(LayerInGame layer, const std::string& tag, float z) {
    GameObject* g = GameObject::Create(std::string("Trigger") + tag);
    g->layer(int(layer));
    g->tag(tag);
    g->transform()->position(Vec3(0.0f, 0.0f, z));
    auto* box = g->AddComponent<BoxCollider>();
    box->isTrigger(true);
    box->size(Vec3(5.0f, 3.0f, 0.6f));
    box->center(Vec3(0.0f, 1.5f, 0.0f));
    return g;
  }
  GameObject* StateTrigger(StateAnim state, float z) {
    return Trigger(LayerInGame::ChangeState, StateAnimName(state), z);
  }
  /// Frames of one fixed step each, so positions can be read per step.
  void Steps(int n) { world->Frames(n, double(Time::kFixedStep)); }
  template <class F>
  bool RunUntil(F done, int maxSteps = 500) {
    for (int i = 0; i < maxSteps && !done(); ++i) Steps(1);
    return done();
  }
  Vec3 Pos() const { return racer->transform()->position(); }
  static int ActiveTweens() { return Runtime::GetSystem<TweenSystem>().activeCount(); }
  /// Largest horizontal speed among the ragdoll's bodies.
  float LimbSpeed() const {
    float most = 0.0f;
    for (const auto& b : racer->allRigbody)
      if (b) most = std::max(most, float(std::hypot(b->velocity().x, b->velocity().z)));
    return most;
  }
};

struct Row {
  const char* why;
  std::function<void(MotionRulesTest&)> run;
};

/// A state trigger after `before` (other states passed first, so values a
/// state must leave alone differ from the defaults). The racer's designed
/// speed is 9 here, so "back to its own speed" is not mistaken for 8.
Row StateRow(const char* why, StateAnim state, std::vector<StateAnim> before, float curSpeed, float curSpeedUnFollow,
             float followerAtOnce, float followerAfterMove) {
  return {why, [=](MotionRulesTest& t) {
            t.racer->speed = 9.0f;
            float z = 5.0f;
            for (StateAnim s : before) {
              t.StateTrigger(s, z);
              z += 2.0f;
            }
            t.StateTrigger(state, z);
            t.racer->Move();
            for (StateAnim s : before)
              ASSERT_TRUE(t.RunUntil([&] { return t.racer->curStateAnim == s; })) << StateAnimName(s);
            ASSERT_TRUE(t.RunUntil([&] { return t.racer->curStateAnim == state; }));
            EXPECT_FLOAT_EQ(t.racer->curSpeed, curSpeed);
            EXPECT_FLOAT_EQ(t.racer->curSpeedUnFollow, curSpeedUnFollow);
            EXPECT_FLOAT_EQ(t.follower->followSpeed(), followerAtOnce)
                << "the follower in the step the state is entered";
            t.racer->Move();
            EXPECT_FLOAT_EQ(t.follower->followSpeed(), followerAfterMove) << "after the next Move";
          }};
}

struct Placed {
  StateAnim state;
  Vec3 at;
};

/// Off the road after an unfollow trigger at 5 and the state triggers
/// `states`, the racer runs or stands for 20 steps and moves `perStep` each
/// step. Its height is the step's only where a climb has frozen it; else
/// physics owns it (the racer may settle or fall), so it is not compared.
Row OffRoadRow(const char* why, std::vector<Placed> states, bool running, Vec3 perStep, bool heightByStep) {
  return {why, [=](MotionRulesTest& t) {
            t.Trigger(LayerInGame::ChangeRoadFollow, TagName(TagInGame::UnfollowRoad), 5.0f);
            for (const Placed& p : states) t.StateTrigger(p.state, 0.0f)->transform()->position(p.at);
            t.racer->Move();
            ASSERT_TRUE(t.RunUntil([&] { return t.racer->unFollowRoad; }));
            for (const Placed& p : states)
              ASSERT_TRUE(t.RunUntil([&] { return t.racer->curStateAnim == p.state; })) << StateAnimName(p.state);
            if (!running) t.racer->Stop();
            t.Steps(1);
            const Vec3 from = t.Pos();
            t.Steps(20);
            const Vec3 moved = t.Pos() - from;
            // Physics may nudge the free body a little on the road: far less than a step.
            EXPECT_NEAR(moved.x, 20.0f * perStep.x, 0.02f);
            if (heightByStep) {
              EXPECT_NEAR(moved.y, 20.0f * perStep.y, 1e-3f);
            }
            EXPECT_NEAR(moved.z, 20.0f * perStep.z, 0.02f);
          }};
}

/// A hammer at 6 fells the running racer; `thrown` says whether the trap
/// pushes the limbs away from it as they go limp.
Row HammerRow(const char* why, const std::string& tag, bool thrown) {
  return {why, [=](MotionRulesTest& t) {
            GameObject* hammer = t.Trigger(LayerInGame::Trap, tag, 6.0f);
            t.racer->Move();
            ASSERT_TRUE(t.RunUntil([&] { return t.racer->curStateAlive == StateAlive::Die; }));
            EXPECT_FALSE(t.follower->follow());
            // The push is a force on the limbs, felt at the next physics step.
            t.Steps(1);
            ASSERT_FALSE(t.racer->allRigbody.empty());
            Vec3 mean(0.0f);
            for (const auto& body : t.racer->allRigbody) {
              EXPECT_FALSE(body->isKinematic()) << "every limb goes limp";
              mean += body->velocity() / float(t.racer->allRigbody.size());
            }
            if (thrown) {
              EXPECT_GT(t.LimbSpeed(), 1.0f);
              const Vec3 away = t.Pos() - hammer->transform()->position();
              EXPECT_GT(mean.x * away.x + mean.z * away.z, 0.0f) << "thrown away from the hammer";
            } else {
              EXPECT_LT(t.LimbSpeed(), 0.05f) << "the limbs only fall";
            }
          }};
}

/// An offset change asked of the standing racer in its lane (0.95, 0),
/// rotation (0, 0, 5). `tweens` is how many value tweens it starts; after
/// 0.14 s of game time nothing has reached a new target, after 0.16 s all
/// have: the offsets are then `lane` and `turn`.
Row OffsetRow(const char* why, std::function<void(ChangeOffset&)> ask, int tweens, Vec2 lane, Vec3 turn) {
  return {why, [=](MotionRulesTest& t) {
            ASSERT_EQ(t.follower->motionOffset(), Vec2(0.95f, 0.0f));
            t.follower->rotationOffset(Vec3(0.0f, 0.0f, 5.0f));
            ChangeOffset* offset = GameObject::Create("Offset")->AddComponentWith<ChangeOffset>(ask);
            const int before = MotionRulesTest::ActiveTweens();
            t.racer->SetOffset(*offset);
            EXPECT_EQ(MotionRulesTest::ActiveTweens() - before, tweens);
            t.Steps(7);
            const Vec2 midLane = t.follower->motionOffset();
            const Vec3 midTurn = t.follower->rotationOffset();
            for (int i = 0; i < 2; ++i) {
              if (lane[i] != (i ? 0.0f : 0.95f)) {
                EXPECT_GT(std::abs(midLane[i] - lane[i]), 1e-3f) << "lane axis " << i << " not there at 0.14 s";
              }
              if (turn[i] != 0.0f) {
                EXPECT_GT(std::abs(midTurn[i] - turn[i]), 1e-3f) << "turn axis " << i << " not there at 0.14 s";
              }
            }
            t.Steps(1);
            EXPECT_NEAR(t.follower->motionOffset().x, lane.x, 1e-5f);
            EXPECT_NEAR(t.follower->motionOffset().y, lane.y, 1e-5f);
            EXPECT_NEAR(t.follower->rotationOffset().x, turn.x, 1e-4f);
            EXPECT_NEAR(t.follower->rotationOffset().y, turn.y, 1e-4f);
            EXPECT_NEAR(t.follower->rotationOffset().z, turn.z, 1e-4f);
          }};
}

/// Runs the racer from 3 into a ChangceParent trigger (tag SetParent) at
/// 5 and stands it there.
GameObject* BoardCarrier(MotionRulesTest& t) {
  GameObject* carrier = t.Trigger(LayerInGame::ChangceParent, TagName(TagInGame::SetParent), 5.0f);
  t.racer->Move();
  Vec3 last = t.Pos();
  for (int i = 0; i < 100 && t.racer->transform()->parent() != carrier->transform(); ++i) {
    last = t.Pos();
    t.Steps(1);
  }
  if (t.racer->transform()->parent() != carrier->transform()) return nullptr;
  EXPECT_NEAR(glm::length(t.Pos() - last), 8.0f * 0.02f, 0.02f) << "no jump when carried off";
  t.racer->Stop();
  return carrier;
}

}  // namespace

TEST_F(MotionRulesTest, EachRuleHoldsOnASmallCourse) {
  using S = StateAnim;
  const Row rows[] = {
      // Speeds per movement state. The speeds in force before the trigger are
      // 8 (set-up) or 6 (crawl) on the road and 0.18 or 0.06 off it.
      StateRow("sitting runs at 14 at once", S::SitAll, {}, 14.0f, 0.18f, 14.0f, 14.0f),
      StateRow("sitting keeps a climb's free step", S::SitAll, {S::ClimbAll}, 14.0f, 0.06f, 14.0f, 14.0f),
      StateRow("crawling runs at 6, but only from the next Move", S::CrawlAll, {}, 6.0f, 0.18f, 8.0f, 6.0f),
      StateRow("crawling keeps a stair's free step", S::CrawlAll, {S::StairAll}, 6.0f, 0.06f, 8.0f, 6.0f),
      StateRow("climbing sets a 0.06 free step and keeps a crawl's speed", S::ClimbAll, {S::CrawlAll}, 6.0f, 0.06f,
               8.0f, 6.0f),
      StateRow("clinging sets a 0.06 free step and keeps a crawl's speed", S::ClingAll, {S::CrawlAll}, 6.0f, 0.06f,
               8.0f, 6.0f),
      StateRow("stairs set a 0.06 free step and keep a crawl's speed", S::StairAll, {S::CrawlAll}, 6.0f, 0.06f, 8.0f,
               6.0f),
      StateRow("normal gives back the racer's own speeds", S::Normal, {S::CrawlAll, S::ClingAll}, 9.0f, 0.18f, 8.0f,
               9.0f),
      StateRow("crouch-stop gives back the racer's own speeds", S::CrouchStop, {S::CrawlAll, S::ClingAll}, 9.0f, 0.18f,
               8.0f, 9.0f),
      StateRow("crouch-run gives back the racer's own speeds", S::CrouchRun, {S::CrawlAll, S::ClingAll}, 9.0f, 0.18f,
               8.0f, 9.0f),
      StateRow("crouching gives back the racer's own speeds", S::CrouchAll, {S::CrawlAll, S::ClingAll}, 9.0f, 0.18f,
               8.0f, 9.0f),
      StateRow("swinging gives back the racer's own speeds", S::SwingAll, {S::CrawlAll, S::ClingAll}, 9.0f, 0.18f, 8.0f,
               9.0f),
      StateRow("sliding gives back the racer's own speeds, yet a Move keeps the follower at its 8", S::SlideAll,
               {S::CrawlAll, S::ClingAll}, 9.0f, 0.18f, 8.0f, 8.0f),
      StateRow("swimming gives back the racer's own speeds", S::Swim, {S::CrawlAll, S::ClingAll}, 9.0f, 0.18f, 8.0f,
               9.0f),

      // Off the road the fixed step moves the racer, not the follower.
      OffRoadRow("off the road a standing racer stays put", {}, false, Vec3(0.0f), false),
      OffRoadRow("off the road a running racer steps 0.18 forward", {}, true, Vec3(0.0f, 0.0f, 0.18f), false),
      OffRoadRow("climbing, a running racer steps 0.06 up", {{S::ClimbAll, {0, 0, 6.5f}}}, true,
                 Vec3(0.0f, 0.06f, 0.0f), true),
      OffRoadRow("climbing, a standing racer stays put", {{S::ClimbAll, {0, 0, 6.5f}}}, false, Vec3(0.0f), true),
      OffRoadRow("on stairs, a running racer steps 0.06 up", {{S::StairAll, {0, 0, 6.5f}}}, true,
                 Vec3(0.0f, 0.06f, 0.0f), true),
      OffRoadRow("clinging, a running racer creeps 0.06 forward", {{S::ClingAll, {0, 0, 6.5f}}}, true,
                 Vec3(0.0f, 0.0f, 0.06f), false),
      OffRoadRow("at the top of a climb, normal steps 0.18 forward again",
                 {{S::ClimbAll, {0, 0, 6.5f}}, {S::Normal, {0, 3.5f, 6.5f}}}, true, Vec3(0.0f, 0.0f, 0.18f), true),
      // Offset changes: 0.15 s value tweens, none for an axis already there.
      OffsetRow(
          "an offset change to the current lane and turn starts no tween",
          [](ChangeOffset& o) {
            o.isChangePosition = true;
            o.offsetPositon = Vec2(0.95f, 0.0f);
            o.isChangeRotation = true;
          },
          0, Vec2(0.95f, 0.0f), Vec3(0.0f, 0.0f, 5.0f)),
      OffsetRow(
          "back to its own lane while in it starts no tween",
          [](ChangeOffset& o) {
            o.isSetRootPosition = true;
            o.isChangePosition = true;
            o.offsetPositon = Vec2(-3.0f, 2.0f);
          },
          0, Vec2(0.95f, 0.0f), Vec3(0.0f, 0.0f, 5.0f)),
      OffsetRow(
          "a new lane settles in 0.15 s on the one axis that differs",
          [](ChangeOffset& o) {
            o.isChangePosition = true;
            o.offsetPositon = Vec2(-1.5f, 0.0f);
          },
          1, Vec2(-1.5f, 0.0f), Vec3(0.0f, 0.0f, 5.0f)),
      OffsetRow(
          "a height change on the unselected axis is left alone",
          [](ChangeOffset& o) {
            o.isChangePosition = true;
            o.isPosY = false;
            o.offsetPositon = Vec2(-1.5f, 2.0f);
          },
          1, Vec2(-1.5f, 0.0f), Vec3(0.0f, 0.0f, 5.0f)),
      OffsetRow(
          "lane and height settle side by side in 0.15 s",
          [](ChangeOffset& o) {
            o.isChangePosition = true;
            o.offsetPositon = Vec2(-1.5f, 2.0f);
          },
          2, Vec2(-1.5f, 2.0f), Vec3(0.0f, 0.0f, 5.0f)),
      OffsetRow(
          "a turn settles in 0.15 s and clears the roll",
          [](ChangeOffset& o) {
            o.isChangeRotation = true;
            o.isRotateX = false;
            o.offsetRotation = Vec2(40.0f, 30.0f);
          },
          1, Vec2(0.95f, 0.0f), Vec3(0.0f, 30.0f, 0.0f)),

      // Roads and carriers.
      {"Increase counts the next road without moving the racer",
       [](MotionRulesTest& t) {
         t.Trigger(LayerInGame::ChangeRoadFollow, TagName(TagInGame::Increase), 9.0f);
         t.racer->Move();
         ASSERT_TRUE(t.RunUntil([&] { return t.racer->currentRoad == 1; }));
         const Vec3 at = t.Pos();
         EXPECT_LT(at.z, 10.0f) << "still by the trigger";
         EXPECT_EQ(t.follower->spline(), t.map->roadsInMap[0]->splinePath.get()) << "the follower keeps its path";
         const double p = t.follower->percent();
         EXPECT_NEAR(p, at.z / 30.0, 1e-3);
         EXPECT_NEAR(t.racer->GetPercentRoad(), (30.0 + 30.0 * p) / 60.0, 1e-4)
             << "the fraction counts the whole first road";
         t.Steps(5);
         EXPECT_NEAR(t.Pos().z - at.z, 5 * 8.0f * 0.02f, 1e-3f) << "running on along the same road";
       }},
      {"a SetParent trigger carries the racer with physics on",
       [](MotionRulesTest& t) {
         GameObject* carrier = BoardCarrier(t);
         ASSERT_TRUE(carrier);
         EXPECT_EQ(t.racer->rigBody->constraints(), 112) << "rotations frozen, position free";
         EXPECT_FALSE(t.follower->applyPositionX());
         EXPECT_FALSE(t.follower->applyPositionY());
         t.Steps(10);
         const Vec3 at = t.Pos();
         carrier->transform()->position(carrier->transform()->position() + Vec3(1.0f, 0.0f, 0.0f));
         t.Steps(1);
         EXPECT_NEAR(t.Pos().x - at.x, 1.0f, 1e-3f) << "the carrier took it sideways";
       }},
      {"a ResetParent trigger lets the racer go where it is",
       [](MotionRulesTest& t) {
         GameObject* carrier = BoardCarrier(t);
         ASSERT_TRUE(carrier);
         t.Trigger(LayerInGame::ChangceParent, TagName(TagInGame::ResetParent), 8.0f);
         t.racer->Move();
         Vec3 last = t.Pos();
         for (int i = 0; i < 100 && t.racer->transform()->parent(); ++i) {
           last = t.Pos();
           t.Steps(1);
         }
         ASSERT_EQ(t.racer->transform()->parent(), nullptr);
         EXPECT_NEAR(glm::length(t.Pos() - last), 8.0f * 0.02f, 0.02f) << "no jump when let go";
         t.racer->Stop();
         t.Steps(5);
         const Vec3 at = t.Pos();
         carrier->transform()->position(carrier->transform()->position() + Vec3(1.0f, 0.0f, 0.0f));
         t.Steps(1);
         EXPECT_NEAR(t.Pos().x, at.x, 1e-3f) << "the carrier no longer takes it";
       }},
      {"a carrier trap part takes an off-road racer along and lets it go as it leaves",
       [](MotionRulesTest& t) {
         t.Trigger(LayerInGame::ChangeRoadFollow, TagName(TagInGame::UnfollowRoad), 4.0f);
         GameObject* part = GameObject::Create("MovingPart");
         part->transform()->position(Vec3(0.0f, 0.0f, 7.0f));
         auto* box = part->AddComponent<BoxCollider>();
         box->isTrigger(true);
         box->size(Vec3(5.0f, 1.0f, 2.0f));
         part->AddComponentWith<TrapChangeParent>([&](TrapChangeParent& c) { c.parentSet = part->transform(); });
         t.racer->Move();
         ASSERT_TRUE(t.RunUntil([&] { return t.racer->transform()->parent() == part->transform(); }));
         t.racer->Stop();
         t.Steps(5);
         const Vec3 at = t.Pos();
         part->transform()->position(part->transform()->position() + Vec3(0.0f, 0.0f, 0.5f));
         t.Steps(1);
         EXPECT_NEAR(t.Pos().z - at.z, 0.5f, 1e-3f) << "the part took it along";
         t.racer->Move();
         ASSERT_TRUE(t.RunUntil([&] { return t.racer->transform()->parent() == nullptr; }));
         EXPECT_GT(t.Pos().z, 8.5f) << "let go only once out of the part";
       }},

      // Knock-down: the same hammer with and without its push.
      HammerRow("a hammer throws the racer it fells", "", true),
      HammerRow("a TrapNotAddForce hammer fells without pushing", TagName(TagInGame::TrapNotAddForce), false),
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    if (!SetUpCourse()) {
      ADD_FAILURE() << "the racer did not bind to the course";
      continue;
    }
    row.run(*this);
  }
}
