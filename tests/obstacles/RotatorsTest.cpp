// Rotators on the headless clock: cycle lengths with the default timings,
// pauses (swings freeze, holds and rests go on), the fixed-step spinners,
// the step tables, and template data that breaks the components' limits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RotatorsFixture.h"
#include "common/PoolManager.h"
#include "content/Course.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "game/GameDefine.h"
#include "obstacles/MovePath.h"
#include "obstacles/Obstacle33.h"
#include "obstacles/Obstacle5.h"
#include "obstacles/RoationOnject.h"
#include "obstacles/RotateCircleY.h"
#include "obstacles/RotateObject.h"
#include "obstacles/RotationMultiAngle.h"
#include "obstacles/RotationToAngle.h"
#include "obstacles/ShakeRotate.h"

using namespace engine;
using namespace rotators_test;

namespace {

struct Rotators : RotatorsWorld {
  static float Y(GameObject* g) { return g->transform()->eulerAngles().y; }
};

/// Records the spinner's kept angles after every fixed step (it is added
/// after the spinner, so it runs after it within a step).
struct StepWatch : Component {
  std::function<Vec3()> read;
  std::vector<Vec3> seen;
  void FixedUpdate() override { seen.push_back(read()); }
};

/// A wheel template: a root whose first child rolls between two markers.
struct WheelTemplate {
  static constexpr float kTime = 1.5f;
  std::unique_ptr<GameObject> root = GameObject::CreateDetached("Wheel");
  WheelTemplate() {
    GameObject* roller = GameObject::Create("Roller", root.get());
    GameObject* p0 = GameObject::Create("P0", root.get());
    GameObject* p1 = GameObject::Create("P1", root.get());
    p0->transform()->localPosition(Vec3(0, 0, -3));
    p1->transform()->localPosition(Vec3(0, 0, 3));
    roller->AddComponentWith<MovePath>([&](MovePath& m) {
      m.points = {p0, p1};
      m.timeMove = kTime;
    });
  }
};

}  // namespace

// Every swing member with its default timings (Linear only so that arrivals
// are sharp): swing 2 s, hold 0.05 s, swing back 2 s, rest before the next.
TEST_F(Rotators, SwingCycleLengthsWithDefaults) {
  struct Row {
    const char* name;
    std::function<GameObject*(GameObject* marker, GameObject* wheel)> make;
    double firstLeave;  // after creation
    double period;
  };
  const std::vector<Row> rows = {
      {"RotationToAngle",
       [](GameObject* marker, GameObject*) {
         GameObject* g = Obj("swing");
         g->AddComponentWith<RotationToAngle>([&](RotationToAngle& r) {
           r.targetRotation = marker->transform();
           r.eas = Ease::Linear;
         });
         return g;
       },
       0.05, 4.1},
      {"RoationOnject",
       [](GameObject*, GameObject*) {
         GameObject* g = Obj("swing");
         g->AddComponentWith<RoationOnject>([&](RoationOnject& r) {
           r.anglesRotation = Vec3(0, 90, 0);
           r.eas = Ease::Linear;
         });
         return g;
       },
       0.0, 4.1},
      {"Obstacle33 looping",
       [](GameObject* marker, GameObject* wheel) {
         GameObject* g = Obj("swing");
         g->AddComponentWith<Obstacle33>([&](Obstacle33& r) {
           r.targetRotation = marker->transform();
           r.eas = Ease::Linear;
           r.wheel = wheel;
           r.isLoop = true;
         });
         return g;
       },
       0.05, 4.05},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestWorld fresh;
    WheelTemplate wheelTemplate;
    now = 0.0;
    GameObject* marker = Obj("marker", Vec3(0, 90, 0));
    GameObject* g = row.make(marker, wheelTemplate.root.get());
    const Trace tr = Record([g] { return Y(g); }, 0.0f, 90.0f, 2 * row.period + 0.5);
    ASSERT_GE(tr.leaveStart.size(), 2u);
    ASSERT_GE(tr.arriveGoal.size(), 2u);
    ASSERT_GE(tr.leaveGoal.size(), 1u);
    ASSERT_GE(tr.arriveStart.size(), 1u);
    const double t0 = row.firstLeave;
    EXPECT_NEAR(tr.leaveStart[0], t0, kTol);
    EXPECT_NEAR(tr.arriveGoal[0], t0 + 2.0, kTol);
    EXPECT_NEAR(tr.leaveGoal[0], t0 + 2.05, kTol);
    EXPECT_NEAR(tr.arriveStart[0], t0 + 4.05, kTol);
    EXPECT_NEAR(tr.leaveStart[1], t0 + row.period, kTol);
    EXPECT_NEAR(tr.arriveGoal[1], t0 + row.period + 2.0, kTol);
  }
}

// Obstacle33 with its defaults: one wheel, one second into the swing, and
// the hammer stops after swinging back.
TEST_F(Rotators, Obstacle33ReleasesOneWheelAndStops) {
  LogCapture log;
  WheelTemplate wheelTemplate;
  GameObject* marker = Obj("marker", Vec3(0, 90, 0));
  GameObject* carrier = Obj("carrier", Vec3(0.0f), Vec3(20, 0, 0));
  GameObject* g = Obj("hammer");
  g->AddComponentWith<Obstacle33>([&](Obstacle33& r) {
    r.targetRotation = marker->transform();
    r.wheel = wheelTemplate.root.get();
    r.parentWheel = carrier;
  });
  GameObject* prefab = wheelTemplate.root.get();
  Run(1.04);
  EXPECT_EQ(GameCommon::PoolManager::CountSpawned(prefab), 0);
  Run(0.03);
  ASSERT_EQ(GameCommon::PoolManager::CountSpawned(prefab), 1);
  std::vector<GameObject*> spawned;
  GameCommon::PoolManager::GetSpawned(prefab, spawned, false);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0]->parent(), carrier);
  const Vec3 rollerAt = spawned[0]->children().front()->transform()->position();
  EXPECT_NEAR(rollerAt.x, 20.0f, 1e-3f) << "the wheel runs on the carrier's markers";
  Run(3.1);  // the swing back ends at 4.05
  EXPECT_NEAR(AngleDiff(Y(g), 0.0f), 0.0f, 1e-3f);
  EXPECT_EQ(log.Count("destroy"), 1);
  EXPECT_EQ(GameCommon::PoolManager::CountSpawned(prefab), 0);
  Run(5.0);
  EXPECT_NEAR(AngleDiff(Y(g), 0.0f), 0.0f, 1e-3f) << "no second cycle without isLoop";
  EXPECT_EQ(log.Count("destroy"), 1);
}

// A pause freezes the swings; holds and the wheel's delayed release go on
// counting in real time.
TEST_F(Rotators, PauseFreezesSwingsButNotDelayedCalls) {
  struct Row {
    const char* name;
    double pauseAt, pauseFor;
    double arriveGoal, arriveStart;  // real time since creation
  };
  // Outward swing paused at its middle: everything after slides by the pause.
  // Paused across the hold: the hold ends during the pause, the swing back
  // waits frozen at its beginning and then takes its full 2 s.
  const std::vector<Row> rows = {
      {"during the outward swing", 0.3, 1.2, 2.05 + 1.2, 4.10 + 1.2},
      {"across the hold", 2.06, 1.0, 2.05, 3.06 + 2.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestWorld fresh;
    WheelTemplate wheelTemplate;
    now = 0.0;
    GameObject* marker = Obj("marker", Vec3(0, 90, 0));
    GameObject* g = Obj("hammer");
    g->AddComponentWith<Obstacle33>([&](Obstacle33& r) {
      r.targetRotation = marker->transform();
      r.wheel = wheelTemplate.root.get();
      r.eas = Ease::Linear;
    });
    Trace tr = Record([g] { return Y(g); }, 0.0f, 90.0f, row.pauseAt);
    const float frozen = Y(g);
    Time::timeScale(0.0f);
    const Trace paused = Record([g] { return Y(g); }, 0.0f, 90.0f, row.pauseFor);
    EXPECT_NEAR(AngleDiff(Y(g), frozen), 0.0f, 1e-4f);
    EXPECT_TRUE(paused.arriveGoal.empty() && paused.arriveStart.empty());
    if (row.pauseAt < 1.05 && row.pauseAt + row.pauseFor > 1.05) {
      EXPECT_EQ(GameCommon::PoolManager::CountSpawned(wheelTemplate.root.get()), 1)
          << "the wheel leaves on real time, during the pause";
    }
    Time::timeScale(1.0f);
    const double resumed = now;
    const Trace rest = Record([g] { return Y(g); }, 0.0f, 90.0f, 5.5 - now + row.pauseFor);
    auto first = [&](const std::vector<double>& before, const std::vector<double>& after) {
      return !before.empty() ? before[0] : (after.empty() ? -1.0 : after[0] + resumed);
    };
    EXPECT_NEAR(first(tr.arriveGoal, rest.arriveGoal), row.arriveGoal, kTol);
    EXPECT_NEAR(first(tr.arriveStart, rest.arriveStart), row.arriveStart, kTol);
  }
}

TEST_F(Rotators, ShakeRotateShakesSwingsAndRestsAtRandom) {
  GameObject* frame = Obj("frame");
  GameObject* arm = Obj("arm");
  auto* s = frame->AddComponentWith<ShakeRotate>([&](ShakeRotate& r) {
    r.objectRotation = arm->transform();
    r.anglesRotation = Vec3(0, 90, 0);
    r.eas = Ease::Linear;
  });
  // Shake on the frame from 0.5 to 0.8; the arm hangs still meanwhile.
  Run(0.45);
  EXPECT_NEAR(AngleBetween(frame->transform()->rotation(), Quat(1, 0, 0, 0)), 0.0f, 1e-2f);
  float most = 0.0f;
  for (int i = 0; i < 300; ++i) {
    Step();
    most = std::max(most, std::fabs(AngleDiff(Y(frame), 0.0f)));
    EXPECT_NEAR(AngleDiff(Y(arm), 0.0f), 0.0f, 1e-3f);
  }
  EXPECT_GT(most, 10.0f) << "the frame shakes before the swing";
  const double t0 = 0.8 - now;  // relative to the recording start
  const Trace tr = Record([arm] { return Y(arm); }, 0.0f, 90.0f, 9.0);
  EXPECT_NEAR(AngleDiff(Y(frame), 0.0f), 0.0f, 1e-2f) << "the shake ends where it began";
  ASSERT_GE(tr.leaveStart.size(), 2u);
  ASSERT_GE(tr.arriveStart.size(), 1u);
  EXPECT_NEAR(tr.leaveStart[0], t0, kTol);
  EXPECT_NEAR(tr.arriveGoal[0], t0 + 2.0, kTol);
  EXPECT_NEAR(tr.leaveGoal[0], t0 + 2.05, kTol);
  EXPECT_NEAR(tr.arriveStart[0], t0 + 4.05, kTol);
  // Rest 2.3 to 4.5 s, then another 0.3 s shake before the swing.
  const double gap = tr.leaveStart[1] - tr.arriveStart[0];
  EXPECT_GE(gap, 2.3 + 0.3 - kTol);
  EXPECT_LE(gap, 4.5 + 0.3 + kTol);
  EXPECT_TRUE(s->isLoop);
}

TEST_F(Rotators, ShakeRotationWithoutLoopRunsItsActionOnceAndNeverSwings) {
  GameObject* frame = Obj("frame");
  auto* s = frame->AddComponentWith<ShakeRotate>([&](ShakeRotate& r) {
    r.isPlayStart = false;
    r.anglesRotation = Vec3(0, 90, 0);
  });
  Step();
  int calls = 0;
  double at = -1.0;
  const double begun = now;
  s->ShakeRotation(false, [&] {
    ++calls;
    at = now - begun;
  });
  EXPECT_FALSE(s->isLoop);
  Run(8.0);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(at, 0.3, kTol);
  EXPECT_NEAR(AngleDiff(Y(frame), 0.0f), 0.0f, 1e-2f) << "no swing after a shake without loop";
}

// With the defaults and changeRotation each direction lasts 52 fixed steps:
// fifty additions of 0.1 stay below 5 in single precision.
TEST_F(Rotators, RotateObjectReversesOnEvery52ndStep) {
  GameObject* g = Obj("bar");
  auto* spin = g->AddComponentWith<RotateObject>([](RotateObject& r) { r.changeRotation = true; });
  auto* watch = g->AddComponent<StepWatch>();
  watch->read = [spin] { return spin->vtTrans; };
  while (watch->seen.size() < 52 * 3 + 1) Step();
  float prev = 0.0f;
  for (size_t i = 0; i < watch->seen.size(); ++i) {
    const float step = watch->seen[i].z - prev;
    prev = watch->seen[i].z;
    const float expected = (i / 52) % 2 == 0 ? -2.0f : 2.0f;
    ASSERT_NEAR(step, expected, 1e-3f) << "fixed step " << i + 1;
    EXPECT_EQ(watch->seen[i].x, 0.0f);
  }
  EXPECT_NEAR(AngleBetween(g->transform()->rotation(), Euler(spin->vtTrans)), 0.0f, 1e-2f);
}

// A spinner turns speed x time scale per fixed step, and not at all when
// paused (or when isPlayStart is cleared).
TEST_F(Rotators, SpinnerStepFollowsTheTimeScale) {
  struct Row {
    float scale;
    bool play;
    float perStep;
  };
  for (const Row row :
       {Row{1.0f, true, -2.0f}, Row{0.5f, true, -1.0f}, Row{0.0f, true, 0.0f}, Row{1.0f, false, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << "scale " << row.scale << " play " << row.play);
    TestWorld fresh;
    GameObject* a = Obj("rotateObject", Vec3(0, 30, 0));
    GameObject* b = Obj("obstacle5", Vec3(0, 30, 0));
    auto* r = a->AddComponentWith<RotateObject>([&](RotateObject& c) {
      c.isPlayStart = row.play;
      c.dirRotation = Vec3(0, 1, 0);
    });
    auto* o = b->AddComponentWith<Obstacle5>([&](Obstacle5& c) {
      c.isPlayStart = row.play;
      c.dirRotation = Vec3(0, 1, 0);
    });
    Step();  // both start
    Time::timeScale(row.scale);
    const uint64_t steps0 = Time::fixedStepCount();
    Run(1.0);
    const float steps = float(Time::fixedStepCount() - steps0);
    EXPECT_NEAR(AngleDiff(r->vtTrans.y, 30.0f + steps * row.perStep), 0.0f, 1e-3f);
    EXPECT_NEAR(AngleDiff(o->vtTrans.y, 30.0f + steps * row.perStep), 0.0f, 1e-3f);
    EXPECT_NEAR(AngleDiff(Y(a), r->vtTrans.y), 0.0f, 1e-2f);
    Time::timeScale(1.0f);
  }
}

TEST_F(Rotators, Obstacle5CounterTurnsItsListedObjects) {
  GameObject* drum = Obj("drum");
  GameObject* seat = Obj("seat", Vec3(0, 0, 0), Vec3(0, 2, 0), drum);
  seat->transform()->eulerAngles(Vec3(0, 0, 10));
  GameObject* loose = Obj("loose");
  drum->AddComponentWith<Obstacle5>([&](Obstacle5& c) { c.chilsRotate = {seat->transform(), loose->transform()}; });
  const Quat seatWorld = seat->transform()->rotation();
  Step();
  const uint64_t steps0 = Time::fixedStepCount();
  Run(0.5);
  const float steps = float(Time::fixedStepCount() - steps0);
  ASSERT_GT(steps, 10.0f);
  EXPECT_NEAR(AngleBetween(seat->transform()->rotation(), seatWorld), 0.0f, 0.05f)
      << "a carried object keeps its orientation in the world";
  EXPECT_NEAR(AngleDiff(drum->transform()->eulerAngles().z, -2.0f * steps), 0.0f, 1e-2f);
  EXPECT_NEAR(AngleDiff(loose->transform()->eulerAngles().z, 2.0f * steps), 0.0f, 1e-2f)
      << "a free object turns the other way";
}

// (0, 90, 180) from y = 30: the first step turns 30 -> 120; the second
// begins from 90 + 120 = 210 (a jump of 90) and turns to 300; after
// delayLoop the table starts over from wherever the object stands.
TEST_F(Rotators, RotateCircleYJumpsAtTheSecondStep) {
  GameObject* g = Obj("platform", Vec3(0, 30, 0));
  g->AddComponentWith<RotateCircleY>([](RotateCircleY& c) {
    c.angleY = {0, 90, 180};
    c.timeRotates = {0, 1, 1};
    c.timeDelays = {0, 0.5f, 0.5f};
    c.eases = {Ease::Unset, Ease::Linear, Ease::Linear};
    c.delayLoop = 0.25f;
    c.isStart = true;
  });
  struct Sample {
    double at;
    float y;
  };
  // Tweens start on the frame after their delayed call: samples sit clear of the seams.
  for (Sample s : {Sample{0.5, 75}, Sample{1.2, 120}, Sample{1.45, 120}, Sample{1.75, 232.5f}, Sample{2.6, 300},
                   Sample{3.25, 345}, Sample{3.76, 30}}) {
    Run(s.at - now);
    EXPECT_NEAR(AngleDiff(Y(g), s.y), 0.0f, 0.6f) << "at " << s.at;
  }
}

// Three markers: after the third the object rests timeDelay[2] + delayLoop
// (plus at most one fixed step) and turns to the first again; without loop
// it stays at the last marker.
TEST_F(Rotators, RotationMultiAngleRestsAfterTheLastMarker) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "no loop");
    TestWorld fresh;
    now = 0.0;
    std::vector<Ref<Transform>> markers;
    for (float y : {30.0f, 60.0f, 90.0f}) markers.push_back(Obj("marker", Vec3(0, y, 0))->transform());
    GameObject* g = Obj("gate");
    g->AddComponentWith<RotationMultiAngle>([&](RotationMultiAngle& c) {
      c.angles = markers;
      c.eases = {Ease::Linear};
      c.durations = {0.5f, 0.5f, 0.5f};
      c.timeDelay = {0.2f, 0.2f, 0.3f};
      c.loop = loop;
    });
    const Trace tr = Record([g] { return Y(g); }, 60.0f, 90.0f, 5.0);
    ASSERT_GE(tr.arriveGoal.size(), 1u);
    if (loop) {
      ASSERT_GE(tr.leaveGoal.size(), 1u);
      const double rest = tr.leaveGoal[0] - tr.arriveGoal[0];
      EXPECT_GE(rest, 0.3 + 0.5 - kTol);
      EXPECT_LE(rest, 0.3 + 0.5 + Time::kFixedStep + kTol);
      EXPECT_GE(tr.arriveGoal.size(), 2u) << "the tour repeats";
    } else {
      EXPECT_TRUE(tr.leaveGoal.empty());
      EXPECT_NEAR(AngleDiff(Y(g), 90.0f), 0.0f, 1e-3f);
    }
  }
}

TEST_F(Rotators, RotationMultiAngleHeldUntilMove) {
  GameObject* marker = Obj("marker", Vec3(0, 45, 0));
  GameObject* g = Obj("gate");
  auto* c = g->AddComponentWith<RotationMultiAngle>([&](RotationMultiAngle& m) {
    m.angles = {marker->transform()};
    m.eases = {Ease::Linear};
    m.durations = {0.5f};
    m.timeDelay = {0.0f};
    m.isStart = false;
  });
  Run(1.0);
  EXPECT_NEAR(AngleDiff(Y(g), 0.0f), 0.0f, 1e-3f);
  c->Move();
  Run(0.6);
  EXPECT_NEAR(AngleDiff(Y(g), 45.0f), 0.0f, 1e-3f);
}

// Data that breaks a component's limits: one line naming the object, and
// the object stays as it was.
TEST_F(Rotators, BadTemplateDataLogsOnceAndStaysStill) {
  // Wheel templates, good and broken, made afresh for every row.
  struct Wheels {
    WheelTemplate good;
    std::unique_ptr<GameObject> childless = GameObject::CreateDetached("Childless");
    std::unique_ptr<GameObject> pathless = GameObject::CreateDetached("Pathless");
    std::unique_ptr<GameObject> pointless = GameObject::CreateDetached("Pointless");
    Wheels() {
      GameObject::Create("Roller", pathless.get());
      GameObject::Create("Roller", pointless.get())->AddComponent<MovePath>();
    }
  };
  using Add = std::function<void(GameObject * g, GameObject * marker, Wheels & w)>;
  struct Row {
    const char* name;
    Add add;
  };
  auto wheelRow = [](std::unique_ptr<GameObject> Wheels::*pick) -> Add {
    return [pick](GameObject* g, GameObject* marker, Wheels& w) {
      g->AddComponentWith<Obstacle33>([&](Obstacle33& r) {
        r.targetRotation = marker->transform();
        r.wheel = pick ? (w.*pick).get() : nullptr;
        r.isLoop = true;
      });
    };
  };
  auto table = [](std::vector<float> a, size_t times, size_t delays, size_t eases) -> Add {
    return [=](GameObject* g, GameObject*, Wheels&) {
      g->AddComponentWith<RotateCircleY>([&](RotateCircleY& c) {
        c.angleY = a;
        c.timeRotates.assign(times, 0.5f);
        c.timeDelays.assign(delays, 0.1f);
        c.eases.assign(eases, Ease::Linear);
        c.isStart = true;
      });
    };
  };
  auto multi = [](size_t durations, size_t delays, size_t eases) -> Add {
    return [=](GameObject* g, GameObject* marker, Wheels&) {
      g->AddComponentWith<RotationMultiAngle>([&](RotationMultiAngle& c) {
        c.angles = {marker->transform(), marker->transform()};
        c.durations.assign(durations, 0.5f);
        c.timeDelay.assign(delays, 0.1f);
        c.eases.assign(eases, Ease::Linear);
      });
    };
  };
  const std::vector<Row> rows = {
      {"RotationToAngle without marker",
       [](GameObject* g, GameObject*, Wheels&) { g->AddComponent<RotationToAngle>(); }},
      {"Obstacle33 without marker",
       [](GameObject* g, GameObject*, Wheels& w) {
         g->AddComponentWith<Obstacle33>([&](Obstacle33& r) { r.wheel = w.good.root.get(); });
       }},
      {"Obstacle33 without wheel", wheelRow(nullptr)},
      {"Obstacle33 wheel without child", wheelRow(&Wheels::childless)},
      {"Obstacle33 wheel child without MovePath", wheelRow(&Wheels::pathless)},
      {"Obstacle33 wheel path without points", wheelRow(&Wheels::pointless)},
      {"RotateCircleY one angle", table({90}, 1, 1, 1)},
      {"RotateCircleY short timeRotates", table({0, 90, 180}, 2, 3, 3)},
      {"RotateCircleY short timeDelays", table({0, 90, 180}, 3, 2, 3)},
      {"RotateCircleY short eases", table({0, 90, 180}, 3, 3, 1)},
      {"RotationMultiAngle short durations", multi(1, 2, 1)},
      {"RotationMultiAngle short timeDelay", multi(2, 1, 1)},
      {"RotationMultiAngle no eases", multi(2, 2, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestWorld fresh;
    Wheels wheels;
    LogCapture log;
    GameObject* marker = Obj("marker", Vec3(0, 90, 0));
    GameObject* g = Obj("BrokenTrap", Vec3(0, 10, 0));
    row.add(g, marker, wheels);
    Run(3.0);
    EXPECT_EQ(log.CountContaining("BrokenTrap"), 1);
    EXPECT_NEAR(AngleDiff(Y(g), 10.0f), 0.0f, 1e-3f);
  }
  // Not broken, only empty: no markers, no motion and nothing to report.
  TestWorld fresh;
  LogCapture log;
  GameObject* g = Obj("EmptyGate", Vec3(0, 10, 0));
  g->AddComponent<RotationMultiAngle>();
  Run(1.0);
  EXPECT_EQ(log.CountContaining("EmptyGate"), 0);
}

// Every rotator trap, standing alone on the origin, seen by the careful
// racer's look-ahead box swept through the whole trap in three lanes: it
// must block at some time, never for more than 1.8 s at a stretch, and
// every opening between two blocked stretches must last at least 0.8 s.
TEST_F(Rotators, TrapTemplatesLeaveOpeningsTheRacersCanSee) {
  GameDefine::SetUpCollisionMatrix();
  content::RegisterCourseTemplates();
  const int mask = 1 << LayerMask::NameToLayer(LayerName(LayerInGame::Trap));
  for (const char* name : {"TrapSwingHammer", "TrapPendulumShake", "TrapSpinBar", "TrapTurntable", "TrapBoomGate",
                           "TrapRollerSwing", "TrapWheelBat", "TrapCarousel"}) {
    SCOPED_TRACE(name);
    TestWorld fresh;
    GameObject::Create("PoolManager")->AddComponent<GameCommon::PoolManager>();  // as the game scene has
    LogCapture log;
    GameObject* prefab = Templates::Find(name);
    ASSERT_NE(prefab, nullptr);
    ASSERT_NE(Instantiate(prefab), nullptr);
    constexpr double kFrame = 0.02, kSeconds = 24.0;
    std::vector<std::vector<bool>> blocked(3);
    for (int f = 0; f < int(kSeconds / kFrame); ++f) {
      fresh.Frames(1, kFrame);
      int l = 0;
      for (float lane : {-1.5f, 0.0f, 1.5f})
        blocked[size_t(l++)].push_back(
            Physics::BoxCast(Vec3(lane, 1.0f, -6.0f), Vec3(0.5f, 1.0f, 0.5f), Vec3(0, 0, 1), Identity(), 10.0f, mask));
    }
    for (size_t l = 0; l < 3; ++l) {
      SCOPED_TRACE(testing::Message() << "lane " << l);
      // Runs of equal samples, in seconds; the first and last may be cut short.
      std::vector<std::pair<bool, double>> runs;
      for (bool b : blocked[l]) {
        if (runs.empty() || runs.back().first != b) runs.push_back({b, 0.0});
        runs.back().second += kFrame;
      }
      int blockedRuns = 0;
      for (size_t i = 0; i < runs.size(); ++i) {
        const bool inner = i > 0 && i + 1 < runs.size();
        if (runs[i].first) {
          ++blockedRuns;
          EXPECT_LE(runs[i].second, 1.8 + 1e-6) << "blocked stretch " << i;
        } else if (inner) {
          EXPECT_GE(runs[i].second, 0.8 - 1e-6) << "opening " << i;
        }
      }
      EXPECT_GE(blockedRuns, 3) << "the trap guards this lane";
    }
    for (const LogLine& line : log.lines())
      EXPECT_TRUE(line.level != LogLevel::Warning && line.level != LogLevel::Error) << line.text;
  }
}
