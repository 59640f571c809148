// Sequencers on the headless clock: cycle timing with the defaults, pauses,
// the random picks of Obstacle16, the balls of ScaleObject2, and what each
// does with broken template data.
#include "SequencersFixture.h"

#include <algorithm>
#include <functional>
#include <set>

#include "common/PoolManager.h"
#include "content/Traps.h"
#include "engine/assets/Templates.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "game/GameDefine.h"
#include "obstacles/MoveObject.h"
#include "obstacles/MovePath.h"
#include "obstacles/MoveToPoint.h"
#include "obstacles/Obstacle12.h"
#include "obstacles/Obstacle16.h"
#include "obstacles/Obstacle4.h"
#include "obstacles/Obstacle7.h"
#include "obstacles/ObstacleMoveChild.h"
#include "obstacles/ObstacleMoveChild2.h"
#include "obstacles/RoationOnject.h"
#include "obstacles/RotationChild.h"
#include "obstacles/RotationToAngle.h"
#include "obstacles/ScaleObject2.h"
#include "obstacles/ShakeRotate.h"

using namespace engine;
using namespace seqtest;

// ---- Sink and rise ----------------------------------------------------------------------

TEST_F(SequencersTest, Obstacle4SinksInTurnAndRisesTogetherBetweenTheFirstObjectsHeights) {
  // Three pillars at different heights: all share the first one's heights.
  std::vector<GameObject*> p = {Make("a", Vec3(0, 1, 0)), Make("b", Vec3(2, 3, 0)), Make("c", Vec3(4, -2, 0))};
  GameObject* root = Make("row");
  root->AddComponentWith<Obstacle4>([&](Obstacle4& o) {
    for (GameObject* g : p) o.movesOb.emplace_back(g);
  });
  const std::vector<double> starts = FirstMoves(p, 0.5);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AfterWaits(starts[i], 0.1 * i, i)) << "sink " << i;

  auto* o = root->GetComponent<Obstacle4>();
  EXPECT_FLOAT_EQ(o->yStart, 1.0f);
  EXPECT_FLOAT_EQ(o->yEnd, -0.5f);
  EXPECT_NEAR(o->delay.seconds, 0.7, 1e-6);
  // Sinks end 1 s after their start; the rise of all begins at 0.3 + 1.2 = 1.5 s
  // and lasts 0.2 s; the next cycle begins at 0.1 N + 1.2 + 0.7 = 2.2 s.
  world.Seconds(1.45 - 0.5);
  for (GameObject* g : p) EXPECT_NEAR(g->transform()->position().y, -0.5f, 1e-4f) << g->name();
  world.Seconds(0.3);
  for (GameObject* g : p) EXPECT_NEAR(g->transform()->position().y, 1.0f, 1e-4f) << g->name();
  EXPECT_FLOAT_EQ(p[1]->transform()->position().x, 2.0f) << "only the height moves";
  const std::vector<double> next = FirstMoves(p, 0.8);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AfterWaits(next[i] + 1.75, 2.2 + 0.1 * i, 6 + i)) << "second cycle " << i;
}

// ---- Staggered starters -----------------------------------------------------------------

namespace {
// Builds a starter over three entries (self-start cleared) with its default
// gap; returns the objects whose first motion marks each start.
struct StarterRow {
  const char* name;
  double gap;
  std::function<std::vector<GameObject*>(SequencersTest&)> build;
};

std::vector<GameObject*> Entries(SequencersTest& t, const char* prefix) {
  std::vector<GameObject*> e;
  for (int i = 0; i < 3; ++i) e.push_back(t.Make(std::string(prefix) + std::to_string(i), Vec3(3.0f * i, 0, 0)));
  return e;
}

const StarterRow kStarters[] = {
    {"Obstacle12", 0.1,
     [](SequencersTest& t) {
       auto e = Entries(t, "mover");
       t.Make("starter")->AddComponentWith<Obstacle12>([&](Obstacle12& s) {
         for (GameObject* g : e)
           s.moveObjs.emplace_back(
               g->AddComponentWith<MoveObject>([](MoveObject& m) { m.distanceMove = Vec3(0, 2, 0); }));
       });
       return e;
     }},
    {"Obstacle7", 0.1,
     [](SequencersTest& t) {
       auto e = Entries(t, "swinger");
       t.Make("starter")->AddComponentWith<Obstacle7>([&](Obstacle7& s) {
         for (GameObject* g : e)
           s.rotations.emplace_back(g->AddComponentWith<RoationOnject>([](RoationOnject& r) {
             r.anglesRotation = Vec3(0, 0, 60);
             r.isPlayStart = false;
           }));
       });
       return e;
     }},
    {"ObstacleMoveChild2", 0.5,
     [](SequencersTest& t) {
       auto e = Entries(t, "piston");
       t.Make("starter")->AddComponentWith<ObstacleMoveChild2>([&](ObstacleMoveChild2& s) {
         for (GameObject* g : e) {
           GameObject* marker = t.Make("marker", g->transform()->position() + Vec3(0, 0, 2));
           s.objMove.emplace_back(g->AddComponentWith<MoveToPoint>([&](MoveToPoint& m) { m.pointTarget = marker; }));
         }
       });
       return e;
     }},
    {"RotationChild", 0.5,
     [](SequencersTest& t) {
       auto e = Entries(t, "arm");
       GameObject* marker = t.Make("up");
       marker->transform()->eulerAngles(Vec3(0, 0, 80));
       t.Make("starter")->AddComponentWith<RotationChild>([&](RotationChild& s) {
         for (GameObject* g : e)
           s.objRotate.emplace_back(g->AddComponentWith<RotationToAngle>([&](RotationToAngle& r) {
             r.targetRotation = marker->transform();
             r.isPlayStart = false;
           }));
       });
       return e;
     }},
};
}  // namespace

TEST_F(SequencersTest, StartersStartTheirEntriesOneGapApartAndAPauseHoldsTheLaterStarts) {
  for (const StarterRow& row : kStarters) {
    SCOPED_TRACE(row.name);
    for (bool paused : {false, true}) {
      SCOPED_TRACE(paused ? "with a pause" : "without a pause");
      Runtime::Reset();
      std::vector<GameObject*> e = row.build(*this);
      // A pause of 0.4 s real time right after the first start: the waits
      // count game time, so the later starts move back by the pause.
      const double pause = paused ? 0.4 : 0.0;
      auto hook = [&](double real) {
        const bool inPause = paused && real >= 0.02 && real < 0.02 + pause;
        Time::timeScale(inPause ? 0.0f : 1.0f);
      };
      const std::vector<double> starts = FirstMoves(e, 2.0 * row.gap + pause + 0.3, true, hook);
      Time::timeScale(1.0f);
      EXPECT_NEAR(starts[0], 0.0, kFrameSlack);
      for (int i = 1; i < 3; ++i) EXPECT_TRUE(AfterWaits(starts[i], i * row.gap + pause, i)) << "entry " << i;
    }
  }
}

// ---- Slide out and back -----------------------------------------------------------------

TEST_F(SequencersTest, ObstacleMoveChildSlidesInTurnAndBackToWhereItStartedWhateverMovedItsObjects) {
  std::vector<GameObject*> p = {Make("a", Vec3(0, 0, 0)), Make("b", Vec3(0, 0, 2))};
  GameObject* root = Make("walls");
  auto* c = root->AddComponentWith<ObstacleMoveChild>([&](ObstacleMoveChild& o) {
    for (GameObject* g : p) o.movesOb.emplace_back(g);
    o.vtDistacne = Vec3(3, 0, 0);
  });
  const std::vector<double> out = FirstMoves(p, 0.25);
  EXPECT_NEAR(out[0], 0.0, kFrameSlack);
  EXPECT_TRUE(AfterWaits(out[1], 0.1, 1));
  ASSERT_EQ(c->vtEnd.size(), 2u);
  EXPECT_EQ(c->vtEnd[1], Vec3(3, 0, 2));
  EXPECT_NEAR(c->delay.seconds, 0.7, 1e-6);
  // Out by 0.3 (b's slide ends); back from 0.2 + 0.4 = 0.6 (a) and 0.7 (b),
  // both home by 0.9; the next cycle starts at 0.8 + 0.7 = 1.5 s.
  world.Seconds(0.5 - 0.25);
  EXPECT_NEAR(p[0]->transform()->position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(p[1]->transform()->position().x, 3.0f, 1e-4f);
  // Something shoves b while it is out: it still comes back to its recorded start.
  p[1]->transform()->position(Vec3(1, 5, 7));
  world.Seconds(0.5);
  EXPECT_EQ(p[0]->transform()->position(), Vec3(0, 0, 0));
  EXPECT_EQ(p[1]->transform()->position(), Vec3(0, 0, 2));
  const std::vector<double> again = FirstMoves(p, 0.8);
  EXPECT_TRUE(AfterWaits(again[0] + 1.0, 1.5, 6));
  EXPECT_TRUE(AfterWaits(again[1] + 1.0, 1.6, 7));
}

// ---- Random shakes ----------------------------------------------------------------------

namespace {
struct ShakerRig {
  GameObject* root = nullptr;
  Obstacle16* seq = nullptr;
  std::vector<ShakeRotate*> shakers;
};

ShakerRig Shakers(SequencersTest& t, int count, int maxObj) {
  ShakerRig rig;
  for (int i = 0; i < count; ++i)
    rig.shakers.push_back(
        t.Make("spike" + std::to_string(i), Vec3(float(i), 0, 0))->AddComponentWith<ShakeRotate>([](ShakeRotate& s) {
          s.isPlayStart = false;
        }));
  rig.root = t.Make("field");
  rig.seq = rig.root->AddComponentWith<Obstacle16>([&](Obstacle16& o) {
    for (ShakeRotate* s : rig.shakers) o.shakerotations.emplace_back(s);
    o.maxObj = maxObj;
  });
  return rig;
}
}  // namespace

TEST_F(SequencersTest, Obstacle16PicksOneToMaxObjMinusOneNewCandidatesEachPeriodAndEndsWhenNoneIsLeft) {
  struct Row {
    int candidates, maxObj;
  };
  for (Row row : {Row{6, 4}, Row{9, 4}, Row{3, 1}, Row{5, 2}}) {
    std::set<size_t> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(testing::Message() << row.candidates << " candidates, maxObj " << row.maxObj << ", seed " << seed);
      Runtime::Reset();
      Random::InitState(seed);
      ShakerRig rig = Shakers(*this, row.candidates, row.maxObj);
      std::set<uint64_t> picked;
      int periods = 0;
      // Each period runs at 2 s steps of real time from the first frame.
      world.Frames(1);
      while (periods < 20) {
        ++periods;
        const size_t n = rig.seq->obj.size();
        // Only the period that runs out may pick fewer than one.
        if (!rig.seq->finished()) {
          EXPECT_GE(n, 1u);
          seen.insert(n);
        }
        EXPECT_LE(n, size_t(std::max(1, row.maxObj - 1)));
        for (const auto& s : rig.seq->obj) EXPECT_TRUE(picked.insert(s.id()).second) << "picked twice";
        if (rig.seq->finished()) break;
        world.Seconds(2.0);
      }
      // The period that finds the list empty ends the component and sets no
      // further period; every candidate was picked exactly once.
      EXPECT_TRUE(rig.seq->finished());
      EXPECT_TRUE(rig.seq->shakerotations.empty());
      EXPECT_EQ(picked.size(), size_t(row.candidates));
      const int periodsBefore = periods;
      world.Seconds(4.0);
      EXPECT_EQ(periods, periodsBefore);
      EXPECT_FALSE(Tweens::IsTweening(rig.root));
    }
    // The top of the range does occur (the upper bound of the draw is maxObj itself, excluded).
    EXPECT_TRUE(seen.count(size_t(std::max(1, row.maxObj - 1)))) << row.candidates << "/" << row.maxObj;
  }
}

TEST_F(SequencersTest, Obstacle16PeriodsRunOnRealTimeWhileTheShakesTheyStartWaitForTheGame) {
  Random::InitState(7);
  ShakerRig rig = Shakers(*this, 12, 2);  // one pick per period
  world.Frames(1);
  ASSERT_EQ(rig.seq->obj.size(), 1u);
  world.Seconds(0.5);
  Time::timeScale(0.0f);
  // Two periods fall inside a 4 s pause; their picks do not turn yet.
  std::vector<Quat> before;
  for (ShakeRotate* s : rig.shakers) before.push_back(s->transform()->rotation());
  world.Seconds(4.0);
  EXPECT_EQ(rig.seq->shakerotations.size(), 12u - 3u);
  for (size_t i = 0; i < rig.shakers.size(); ++i)
    EXPECT_EQ(rig.shakers[i]->transform()->rotation(), before[i]) << "frozen while paused";
  Time::timeScale(1.0f);
  GameObject* last = rig.seq->obj[0]->gameObject();
  world.Seconds(0.1);
  EXPECT_NE(
      last->transform()->rotation(),
      before[size_t(std::find(rig.shakers.begin(), rig.shakers.end(), rig.seq->obj[0].get()) - rig.shakers.begin())])
      << "the shake runs once the game resumes";
}

// ---- Scale steps with a ball ------------------------------------------------------------

namespace {
// A ball template: the rolling body first, its path markers beside it.
std::unique_ptr<GameObject> BallTemplate(bool withPath) {
  auto root = GameObject::CreateDetached("ball");
  GameObject* body = GameObject::Create("body", root.get());
  GameObject* a = GameObject::Create("from", root.get());
  GameObject* b = GameObject::Create("to", root.get());
  b->transform()->localPosition(Vec3(6, 0, 0));
  if (withPath)
    body->AddComponentWith<MovePath>([&](MovePath& m) {
      m.points = {Ref<GameObject>(a), Ref<GameObject>(b)};
      m.timeMove = 0.4f;
    });
  return root;
}
}  // namespace

TEST_F(SequencersTest, ScaleObject2ReleasesOneBallPerTourAfterStepOneAndTheBallGoesBackToThePool) {
  struct Row {
    const char* name;
    int scales;
    bool parent;
    int ballsPerTour;
  };
  for (Row row : {Row{"three steps", 3, true, 1}, Row{"two steps", 2, true, 1}, Row{"one step", 1, true, 0},
                  Row{"no ball parent", 3, false, 0}}) {
    SCOPED_TRACE(row.name);
    Runtime::Reset();
    LogCapture lines;
    auto ball = BallTemplate(true);
    GameObject* launcher = Make("launcher");
    GameObject* parent = Make("balls", Vec3(10, 0, 0));
    const std::vector<Vec3> sizes = {Vec3(2), Vec3(3), Vec3(0.5f)};
    auto* s = launcher->AddComponentWith<ScaleObject2>([&](ScaleObject2& c) {
      c.listScale.assign(sizes.begin(), sizes.begin() + row.scales);
      c.listTimeScale.assign(size_t(row.scales), 0.2f);
      c.easeScale.assign(size_t(row.scales), Ease::Linear);
      c.listTimeDelay.assign(size_t(std::max(0, row.scales - 1)), 0.1f);
      c.isLoop = true;
      c.timeDelayLoop = 0.3f;
      c.isStart = true;
      if (row.parent) c.ballParent = parent;
      c.objMove = ball.get();
    });
    // One tour: steps of 0.2 s with rests of 0.1 s, then 0.3 s before the next.
    const double tour = 0.2 * row.scales + 0.1 * (row.scales - 1) + 0.3;
    int spawnedBefore = 0;
    std::vector<double> releaseTimes, tourStarts;
    int lastIndex = s->index;
    // Up to just after the third ball is home (0.5 + 2 tours + its 0.4 s
    // path), before a fourth release.
    const double end = 0.5 + 2.0 * tour + 0.45;
    while (Time::unscaledTimeAsDouble() < end) {
      world.Frames(1);
      const int spawned = GameCommon::PoolManager::CountSpawned(ball.get());
      if (spawned > spawnedBefore) releaseTimes.push_back(Time::timeAsDouble());
      spawnedBefore = spawned;
      if (s->index == 0 && lastIndex != 0) tourStarts.push_back(Time::timeAsDouble());
      if (s->index == 1 && lastIndex == 0) {
        EXPECT_EQ(launcher->transform()->localScale(), sizes[0]) << "each tour begins with entry 0";
      }
      lastIndex = s->index;
      EXPECT_LE(spawned, 1) << "one ball at a time";
    }
    ASSERT_EQ(releaseTimes.size(), size_t(3 * row.ballsPerTour));
    for (size_t k = 0; k < releaseTimes.size(); ++k)
      EXPECT_NEAR(releaseTimes[k], 0.2 * 2 + 0.1 + k * tour, 4 * Time::kHeadlessFrame) << "ball " << k;
    if (row.ballsPerTour) {
      // Each ball ran its 0.4 s path and went back: one copy, reused.
      EXPECT_EQ(GameCommon::PoolManager::CountSpawned(ball.get()), 0);
      EXPECT_EQ(GameCommon::PoolManager::CountPooled(ball.get()), 1);
      EXPECT_EQ(lines.Count("destroy"), 3);
    }
    // Every tour begins again from entry 0 (a one-step list never leaves it).
    if (row.scales == 1) continue;
    ASSERT_GE(tourStarts.size(), 2u);
    EXPECT_NEAR(tourStarts[1] - tourStarts[0], tour, 3 * Time::kHeadlessFrame);
  }
}

// ---- Broken template data ---------------------------------------------------------------

TEST_F(SequencersTest, BrokenDataLogsOneLineNamingTheObjectAndNothingMoves) {
  struct Row {
    const char* name;
    // Builds the broken rig on an object called "broken"; returns what must stay still.
    std::function<std::vector<GameObject*>(SequencersTest&)> build;
  };
  auto gone = [](SequencersTest& t) {
    GameObject* g = t.Make("gone");
    DestroyImmediate(g);
    return g;
  };
  const Row rows[] = {
      {"Obstacle4 without objects",
       [](SequencersTest& t) {
         t.Make("broken")->AddComponent<Obstacle4>();
         return std::vector<GameObject*>{};
       }},
      {"Obstacle4 with a missing object",
       [&](SequencersTest& t) {
         GameObject* a = t.Make("a");
         GameObject* g = gone(t);
         t.Make("broken")->AddComponentWith<Obstacle4>([&](Obstacle4& o) {
           o.movesOb.emplace_back(a);
           o.movesOb.emplace_back(g);
         });
         return std::vector<GameObject*>{a};
       }},
      {"ObstacleMoveChild without objects",
       [](SequencersTest& t) {
         t.Make("broken")->AddComponentWith<ObstacleMoveChild>([](ObstacleMoveChild& o) { o.vtDistacne = Vec3(1); });
         return std::vector<GameObject*>{};
       }},
      {"Obstacle12 with a missing mover",
       [](SequencersTest& t) {
         GameObject* a = t.Make("a");
         auto* m = a->AddComponentWith<MoveObject>([](MoveObject& o) { o.distanceMove = Vec3(0, 1, 0); });
         GameObject* b = t.Make("b");
         auto* gm = b->AddComponent<MoveObject>();
         t.Make("broken")->AddComponentWith<Obstacle12>([&](Obstacle12& o) {
           o.moveObjs.emplace_back(m);
           o.moveObjs.emplace_back(gm);
         });
         DestroyImmediate(b);
         return std::vector<GameObject*>{a};
       }},
      {"Obstacle7 without swingers",
       [](SequencersTest& t) {
         t.Make("broken")->AddComponent<Obstacle7>();
         return std::vector<GameObject*>{};
       }},
      {"ObstacleMoveChild2 without movers",
       [](SequencersTest& t) {
         t.Make("broken")->AddComponent<ObstacleMoveChild2>();
         return std::vector<GameObject*>{};
       }},
      {"RotationChild without swingers",
       [](SequencersTest& t) {
         t.Make("broken")->AddComponent<RotationChild>();
         return std::vector<GameObject*>{};
       }},
      {"Obstacle16 with maxObj 0",
       [](SequencersTest& t) {
         GameObject* a = t.Make("a");
         auto* s = a->AddComponentWith<ShakeRotate>([](ShakeRotate& r) { r.isPlayStart = false; });
         t.Make("broken")->AddComponentWith<Obstacle16>([&](Obstacle16& o) {
           o.shakerotations.emplace_back(s);
           o.maxObj = 0;
         });
         return std::vector<GameObject*>{a};
       }},
      {"ScaleObject2 with a short duration table",
       [](SequencersTest& t) {
         GameObject* b = t.Make("broken");
         b->AddComponentWith<ScaleObject2>([](ScaleObject2& s) {
           s.listScale = {Vec3(2), Vec3(3)};
           s.listTimeScale = {0.2f};
           s.easeScale = {Ease::Linear, Ease::Linear};
           s.listTimeDelay = {0.1f};
           s.isStart = true;
         });
         return std::vector<GameObject*>{b};
       }},
      {"ScaleObject2 with a short rest table",
       [](SequencersTest& t) {
         GameObject* b = t.Make("broken");
         b->AddComponentWith<ScaleObject2>([](ScaleObject2& s) {
           s.listScale = {Vec3(2), Vec3(3), Vec3(1)};
           s.listTimeScale = {0.2f, 0.2f, 0.2f};
           s.easeScale = {Ease::Linear, Ease::Linear, Ease::Linear};
           s.listTimeDelay = {0.1f};
           s.isStart = true;
         });
         return std::vector<GameObject*>{b};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Runtime::Reset();
    LogCapture lines;
    std::vector<GameObject*> still = row.build(*this);
    const std::vector<double> moved = FirstMoves(still, 1.5);
    for (size_t i = 0; i < still.size(); ++i) EXPECT_LT(moved[i], 0.0) << still[i]->name() << " moved";
    EXPECT_EQ(lines.CountContaining("'broken'"), 1);
    EXPECT_EQ(lines.CountContaining("does nothing"), 1);
  }
}

TEST_F(SequencersTest, ScaleObject2WhoseBallHasNoPathScalesNoBallAndSaysSoOnce) {
  // A ball template without a MovePath on its first child would sit on the
  // road for good: the launcher reports it and stays still instead.
  auto ball = BallTemplate(false);
  GameObject* launcher = Make("broken");
  launcher->AddComponentWith<ScaleObject2>([&](ScaleObject2& s) {
    s.listScale = {Vec3(2), Vec3(3)};
    s.listTimeScale = {0.2f, 0.2f};
    s.easeScale = {Ease::Linear, Ease::Linear};
    s.listTimeDelay = {0.1f};
    s.isStart = true;
    s.isLoop = true;
    s.ballParent = Make("balls");
    s.objMove = ball.get();
  });
  world.Seconds(1.0);
  launcher->GetComponent<ScaleObject2>()->ActionEnd();
  world.Seconds(1.0);
  EXPECT_EQ(launcher->transform()->localScale(), Vec3(1));
  EXPECT_EQ(GameCommon::PoolManager::CountSpawned(ball.get()), 0);
  EXPECT_EQ(log.CountContaining("'broken'"), 1);
}

// ---- The sequencer traps on the road ----------------------------------------------------

namespace {
// A racer stand-in on one lane: it runs at racing speed while a box cast
// ahead finds no Trap collider (as the careful bot does), waits otherwise,
// and after 2 s of waiting runs for 1 s whatever it sees. `careful` false
// runs straight through.
struct Runner {
  float lane;
  bool careful;
  double startDelay;
};
enum class Outcome { Through, KnockedDown, KnockedDownUnwarned, Stuck };
const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Through: return "through";
    case Outcome::KnockedDown: return "knocked down after waiting";
    case Outcome::KnockedDownUnwarned: return "knocked down without having waited";
    default: return "stuck";
  }
}

constexpr float kRunSpeed = 8.0f;  // CharacterController::speed
constexpr float kLookAhead = 2.5f;

Outcome RunThrough(SequencersTest& t, const std::string& trap, const Runner& r) {
  Runtime::Reset();
  content::RegisterSequencerTraps();
  GameObject* tmpl = Templates::Find(trap);
  EXPECT_TRUE(tmpl) << trap;
  if (!tmpl) return Outcome::Stuck;
  Instantiate(tmpl, nullptr, Vec3(0.0f), Identity());
  const int mask = 1 << int(LayerInGame::Trap);
  t.world.Seconds(r.startDelay);
  Vec3 pos(r.lane, 0.0f, -7.0f);
  double waited = 0.0, committed = 0.0;
  bool warned = false;  // it has stood before the trap at least once
  const double dt = Time::kHeadlessFrame;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    if (pos.z >= 9.0f) return Outcome::Through;
    bool run = true;
    if (r.careful && committed <= 0.0) {
      run = !Physics::BoxCast(pos + Vec3(0, 1, 0), Vec3(0.5f, 1.0f, 0.5f), Vec3(0, 0, 1), Identity(), kLookAhead, mask);
      waited = run ? 0.0 : waited + dt;
      // Standing still for a moment counts; a cast that fires as the trap
      // closes on the runner does not.
      warned = warned || waited >= 0.1;
      if (waited >= 2.0) {
        waited = 0.0;
        committed = 1.0;
      }
    }
    if (committed > 0.0) committed -= dt;
    if (run) pos.z += kRunSpeed * float(dt);
    t.world.Frames(1);
    if (!Physics::OverlapBox(pos + Vec3(0, 0.9f, 0), Vec3(0.3f, 0.9f, 0.3f), Identity(), mask).empty())
      return warned ? Outcome::KnockedDown : Outcome::KnockedDownUnwarned;
  }
  return Outcome::Stuck;
}
}  // namespace

TEST_F(SequencersTest, EverySequencerTrapKnocksARecklessRunnerDownAndLetsOneThatWaitedThrough) {
  for (const char* trap : {"TrapSinkingBlocks", "TrapCrusherRow", "TrapStampHammers", "TrapPendulumRow",
                           "TrapBarrierGates", "TrapClosingDoors", "TrapRattleSpikes", "TrapBallLauncher"}) {
    SCOPED_TRACE(trap);
    int reckless = 0;
    for (float lane : {-1.2f, 0.0f, 1.2f}) {
      int waitedThrough = 0;
      for (int phase = 0; phase < 8; ++phase) {
        const double delay = 0.5 + 0.37 * phase;
        if (lane == 0.0f) reckless += RunThrough(*this, trap, Runner{0.0f, false, delay}) != Outcome::Through;
        // Arriving at the end of an opening is the wrong moment for anyone;
        // a runner that stood and waited for the opening must get through.
        const Outcome o = RunThrough(*this, trap, Runner{lane, true, delay});
        EXPECT_TRUE(o == Outcome::Through || o == Outcome::KnockedDownUnwarned)
            << OutcomeName(o) << ", lane " << lane << ", start " << delay;
        waitedThrough += o == Outcome::Through;
      }
      EXPECT_GE(waitedThrough, 4) << "lane " << lane;
    }
    EXPECT_GT(reckless, 0) << "a runner that never waits is never hit";
  }
}
