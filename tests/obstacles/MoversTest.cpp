// The tweened movers on the headless clock: cycle lengths, loop gates,
// pauses, the pool round trip of a path copy, and broken template data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MoversFixture.h"
#include "common/PoolManager.h"
#include "content/Course.h"
#include "content/Traps.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/GameDefine.h"
#include "obstacles/MoveFollowPoint.h"
#include "obstacles/MoveObject.h"
#include "obstacles/MovePath.h"
#include "obstacles/MoveShake.h"
#include "obstacles/MoveToPoint.h"
#include "obstacles/MoveToPoint2.h"
#include "obstacles/ScaleObject.h"
#include "obstacles/SnakeMove.h"

using namespace engine;
using namespace movers_test;

namespace {

using Movers = MoversWorld;

// Steps the movers in millisecond frames, records when a watched position or scale leaves and
// reaches its two ends, and compares the spans with the expected legs. Most tests are tables: a
// builder creates the objects and returns a Probe, and a shared loop resets the runtime, calls the
// builder, records and compares. That order matters, because the objects must belong to the run
// that is being timed. Single tests then cover random rests, goals that change mid-cycle, copies
// and pooling. The last test leaves the millisecond clock and probes whole trap templates with box
// casts.
constexpr double kTol = 0.006;  // a few millisecond frames of quantisation
// Home is off the origin, so a mover that mistook an offset for a position would miss its goal:
// kMarker - kHome is (0, 3, 0), not kMarker.
const Vec3 kHome(1.0f, 0.0f, 2.0f);
const Vec3 kMarker(1.0f, 3.0f, 2.0f);

// ---------------------------------------------------------------------------
// Cycle lengths with the defaults.

struct CycleCase {
  const char* name;
  std::function<Probe()> make;
  double first;   // first departure from the start
  double out;     // departure to first arrival at the goal
  double atGoal;  // first arrival at the goal to the last departure from it
  double away;    // departure to return
  double rest;    // return to the next departure
};

// Adds the mover with its fields already set by init when its own set-up code runs. ScaleObject
// depends on this: its scaleEnd is worked out from distanceScale by the time this call returns.
template <class T>
T* Mover(GameObject* g, std::function<void(T&)> init) {
  return g->AddComponentWith<T>(init);
}

// The builders are stored and not run here, so each one creates its objects after the Reset made
// for its own case. Objects created while the table was being filled would be gone before they
// were timed.
std::vector<CycleCase> CycleCases() {
  return {
      {"MoveObject",
       [] {
         auto* g = MoversWorld::Obj("wall", kHome);
         Mover<MoveObject>(g, [](MoveObject& m) {
           // MoveObject takes an offset from where it stands, whereas the marker-based movers
           // below take an object whose position is the goal.
           m.distanceMove = kMarker - kHome;
           m.isStart = true;
           m.delayStart = 0.5f;
         });
         return PositionProbe(g, kHome, kMarker);
       },
       0.5, 1.0, 0.05, 1.0 + 0.05 + 2.0, 0.05},
      {"MoveToPoint",
       [] {
         auto* g = MoversWorld::Obj("wall", kHome);
         auto* marker = MoversWorld::Obj("marker", kMarker);
         Mover<MoveToPoint>(g, [&](MoveToPoint& m) {
           m.pointTarget = marker;
           m.isStart = true;
           m.delayStart = 0.5f;
         });
         return PositionProbe(g, kHome, kMarker);
       },
       0.5, 1.0, 0.05, 3.05, 0.05},
      {"MoveToPoint2",
       [] {
         auto* g = MoversWorld::Obj("pillar", kHome);
         auto* marker = MoversWorld::Obj("marker", kMarker);
         // This mover starts its next cycle as soon as it is back, so its rest is 0 where
         // MoveToPoint has 0.05.
         Mover<MoveToPoint2>(g, [&](MoveToPoint2& m) {
           m.pointTarget = marker;
           m.isStart = true;
           m.delayStart = 0.5f;
         });
         return PositionProbe(g, kHome, kMarker);
       },
       0.5, 1.0, 0.05, 3.05, 0.0},
      {"MoveShake",
       [] {
         auto* g = MoversWorld::Obj("block", kHome);
         auto* marker = MoversWorld::Obj("marker", kMarker);
         // The away span adds up the rise, the shake, the hold and the return: 1.0 + 0.5 + 0.05 +
         // 2.0 = 3.55.
         Mover<MoveShake>(g, [&](MoveShake& m) {
           m.pointTarget = marker;
           m.isStart = true;
           m.delayStart = 0.5f;
         });
         return PositionProbe(g, kHome, kMarker);
       },
       // The shake ends where it began, so the goal span is shake + hold.
       0.5, 1.0, 0.5 + 0.05, 1.0 + 0.5 + 0.05 + 2.0, 0.0},
      {"ScaleObject",
       [] {
         auto* g = MoversWorld::Obj("pusher", kHome);
         Mover<ScaleObject>(g, [](ScaleObject& m) {
           m.distanceScale = Vec3(0.0f, 0.0f, 2.0f);
           m.isStart = true;
           m.delayStart = 0.5f;
         });
         // Watches the scale in place of the position. Only z has a distance, so the goal is 1 + 2
         // = 3 on z and 1 on the other axes.
         return Probe{[g] { return g->transform()->localScale(); }, Vec3(1.0f), Vec3(1.0f, 1.0f, 3.0f)};
       },
       0.5, 1.0, 0.05, 3.05, 0.05},
      {"MovePath",
       [] {
         // Created away from the path: beginning a pass puts the wheel on the first point, from
         // where the first departure is timed.
         auto* g = MoversWorld::Obj("wheel", Vec3(9.0f));
         std::vector<Ref<GameObject>> pts = {MoversWorld::Obj("p0", Vec3(-3, 0, 2)),
                                             MoversWorld::Obj("p1", Vec3(0, 1, 4)),
                                             MoversWorld::Obj("p2", Vec3(3, 0, 6))};
         Mover<MovePath>(g, [&](MovePath& m) {
           m.points = pts;
           m.timeMove = 1.5f;
           m.isStart = true;
         });
         return PositionProbe(g, Vec3(-3, 0, 2), Vec3(3, 0, 6));
       },
       // Passes a second apart, each beginning with a jump back to the first point.
       0.0, 1.5, 1.0, 2.5, 0.0},
      {"MoveFollowPoint",
       [] {
         auto* g = MoversWorld::Obj("saw", kHome);
         // The list starts with the far waypoint and ends at home, so looping over it gives an
         // out-and-back motion that fits the same start and goal columns as the other movers.
         std::vector<Ref<GameObject>> pts = {MoversWorld::Obj("w1", kHome + Vec3(0, 0, 4)),
                                             MoversWorld::Obj("w0", kHome)};
         Mover<MoveFollowPoint>(g, [&](MoveFollowPoint& m) { m.points = pts; });
         return PositionProbe(g, kHome, kHome + Vec3(0, 0, 4));
       },
       // 0.5 s per unit: 2 s for each 4-unit step, the next step on the next frame.
       0.0, 2.0, 0.0, 4.0, 0.0},
  };
}

TEST_F(Movers, CycleLengthsWithDefaults) {
  for (const CycleCase& c : CycleCases()) {
    SCOPED_TRACE(c.name);
    // Clears the objects and tweens of the case before, which would otherwise go on running beside
    // this one.
    Runtime::Reset();
    now = 0.0;
    const Probe p = c.make();
    // Long enough for two whole cycles and the start of a third. For MoveObject that is 0.5 + 2 *
    // 3.1 + 0.5 = 7.2 s, with the third departure due at 6.7 s.
    const Trace tr = Record(p, c.first + 2.0 * (c.away + c.rest) + 0.5);
    // Two cycles need three departures, because the rest of the second one is measured up to the
    // third.
    ASSERT_GE(tr.leaveStart.size(), 3u);
    EXPECT_NEAR(tr.leaveStart[0], c.first, kTol);
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      const double ls = tr.leaveStart[size_t(k)];
      const double ag = Trace::After(tr.arriveGoal, ls);
      const double as = Trace::After(tr.arriveStart, ls);
      // The last departure from the goal is wanted, since a shake can leave and re-enter the goal
      // several times. The small margin lets in a departure on the very frame of the return, as
      // when MovePath jumps from its last point to its first.
      const double lg = Trace::Before(tr.leaveGoal, as + 1e-9);
      ASSERT_GT(ag, 0.0);
      ASSERT_GT(as, 0.0);
      EXPECT_NEAR(ag - ls, c.out, kTol);
      EXPECT_NEAR(lg - ag, c.atGoal, kTol);
      EXPECT_NEAR(as - ls, c.away, kTol);
      EXPECT_NEAR(tr.leaveStart[size_t(k) + 1] - as, c.rest, kTol);
    }
  }
}

TEST_F(Movers, SnakeMoveShakesInPlaceThenGoesOutAndRestsAtRandom) {
  // A fixed seed makes the drawn delays, and so the whole run, repeatable.
  Random::InitState(7);
  auto* g = Obj("snake", kHome);
  auto* marker = Obj("marker", kMarker);  // straight above: the legs move y only
  auto* m = Mover<SnakeMove>(g, [&](SnakeMove& s) {
    s.pointTarget = marker;
    s.strengShake = Vec3(1, 0, 0);  // and the shake x only
    s.isStart = true;
  });
  Step();
  // Read after the first frame, because the mover replaces delayStart with its own draw when it
  // starts.
  const double first = m->delayStart;
  // Per cycle: the first sideways twitch after a rest, the rise, the top, the return.
  struct Cycle {
    double shake = -1, rise = -1, top = -1, down = -1;
  };
  std::vector<Cycle> cycles(1);
  bool up = false, atTop = false;
  const double begin = now;
  // Each cycle takes at most 0.5 s of shake, 3.05 s of travel and hold, and 5 s of rest. The time
  // limit ends the loop if the snake stops moving, and a fourth entry means three cycles are
  // complete.
  while (now - begin < first + 3 * (0.5 + 3.05 + 5.0) && cycles.size() < 4) {
    Step();
    const Vec3 p = g->transform()->position();
    // The clock was read after the frame that started the snake, so that frame is added back to
    // compare with the drawn delay.
    const double t = now - begin + kDt;
    Cycle& c = cycles.back();
    if (c.shake < 0 && std::abs(p.x - kHome.x) > kEps) c.shake = t;
    if (!up && p.y > kHome.y + kTraceEps) {
      up = true;
      c.rise = t;
      EXPECT_NEAR(p.x, kHome.x, kEps) << "the shake is over before the rise";
    }
    if (up && !atTop && glm::distance(p, kMarker) < kTraceEps) atTop = true, c.top = t;
    // Being at home counts as a return only after a rise; the snake also stands there through its
    // whole rest.
    if (up && glm::distance(p, kHome) < kTraceEps) {
      up = atTop = false;
      c.down = t;
      // This has to stay the last use of the current entry: growing the vector may move its
      // elements and leave the reference c dangling.
      cycles.emplace_back();
    }
  }
  ASSERT_GE(cycles.size(), 4u);
  EXPECT_NEAR(cycles[0].shake, first, kTol);
  std::set<long> rests;
  for (size_t k = 0; k + 1 < cycles.size(); ++k) {
    SCOPED_TRACE(k);
    const Cycle& c = cycles[k];
    EXPECT_NEAR(c.rise - c.shake, 0.5, kTol);
    EXPECT_NEAR(c.top - c.rise, 1.0, kTol);
    EXPECT_NEAR(c.down - c.rise, 1.0 + 0.05 + 2.0, kTol);
    // The last entry is the one still open, so the last complete cycle has no measured rest after
    // it. With four entries, three cycles are checked and two rests.
    if (k + 2 < cycles.size()) {
      const double rest = cycles[k + 1].shake - c.down;
      EXPECT_GE(rest, 2.3 - kTol);
      EXPECT_LE(rest, 5.0 + kTol);
      // Hundredths keep a difference of one frame from usually counting as another rest: 3.412 and
      // 3.413 both become 341.
      rests.insert(std::lround(rest * 100));
    }
  }
  EXPECT_GT(rests.size(), 1u) << "the rest is drawn anew every cycle";
}

TEST_F(Movers, SnakeMoveFirstDelayIsAWholeNumberFrom0To9) {
  Random::InitState(3);
  std::vector<SnakeMove*> snakes;
  GameObject* marker = Obj("marker", kMarker);
  // With 300 draws over ten values, a missing value points to a wrong range and not to bad luck.
  for (int i = 0; i < 300; ++i)
    snakes.push_back(Mover<SnakeMove>(Obj("s", Vec3(0)), [&](SnakeMove& s) {
      s.pointTarget = marker;
      s.isStart = true;
      // A value outside 0 to 9, so a start that left the field alone would fail the comparison
      // below.
      s.delayStart = 42.0f;
    }));
  world.Frames(1);
  std::set<float> seen;
  for (SnakeMove* s : snakes) {
    EXPECT_EQ(s->delayStart, std::floor(s->delayStart));
    seen.insert(s->delayStart);
  }
  // Comparing the whole set checks both ends of the range: 0 and 9 must turn up, and 10 must not.
  EXPECT_EQ(seen, (std::set<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// ---------------------------------------------------------------------------
// Loop gates: a closed gate makes exactly one cycle and rests at the start.

struct GateCase {
  const char* name;
  // A builder may fill midCycle with an action, which the test runs 1.5 s into the cycle; most
  // builders leave it empty.
  std::function<Probe(std::function<void()>& midCycle)> make;
  double away;  // when the one cycle is back at its start
};

TEST_F(Movers, ClosedLoopGateMakesOneCycleAndRests) {
  const std::vector<GateCase> cases = {
      {"MoveObject: the argument, not the field",
       [](std::function<void()>&) {
         auto* g = MoversWorld::Obj("wall", kHome);
         auto* m = Mover<MoveObject>(g, [](MoveObject& o) { o.distanceMove = kMarker - kHome; });
         // Calling Move directly begins the cycle at once, with no start delay, so the return is
         // due at 1.0 + 0.05 + 2.0 = 3.05 s.
         m->Move(false);
         return PositionProbe(g, kHome, kMarker);
       },
       3.05},
      {"MoveToPoint",
       [](std::function<void()>&) {
         auto* g = MoversWorld::Obj("wall", kHome);
         auto* mk = MoversWorld::Obj("marker", kMarker);
         Mover<MoveToPoint>(g, [&](MoveToPoint& o) { o.pointTarget = mk; })->Move(false);
         return PositionProbe(g, kHome, kMarker);
       },
       3.05},
      {"MoveToPoint2",
       [](std::function<void()>&) {
         auto* g = MoversWorld::Obj("pillar", kHome);
         auto* mk = MoversWorld::Obj("marker", kMarker);
         Mover<MoveToPoint2>(g, [&](MoveToPoint2& o) {
           o.pointTarget = mk;
           // A hold unlike the default shows that the field is used: 1.0 + 0.4 + 2.0 = 3.4 s.
           o.timeDelayBack = 0.4f;
         })->Move(false);
         return PositionProbe(g, kHome, kMarker);
       },
       3.4},
      {"ScaleObject",
       [](std::function<void()>&) {
         auto* g = MoversWorld::Obj("pusher", kHome);
         Mover<ScaleObject>(g, [](ScaleObject& o) { o.distanceScale = Vec3(1.0f); })->Move(false);
         return Probe{[g] { return g->transform()->localScale(); }, Vec3(1.0f), Vec3(2.0f)};
       },
       3.05},
      {"MoveShake: the field, read when the cycle ends",
       [](std::function<void()>& mid) {
         auto* g = MoversWorld::Obj("block", kHome);
         auto* mk = MoversWorld::Obj("marker", kMarker);
         auto* m = Mover<MoveShake>(g, [&](MoveShake& o) { o.pointTarget = mk; });
         m->Move();
         // Move takes no loop argument here. The flag is cleared while the cycle is under way, and
         // the mover must still stop at its end.
         mid = [m] { m->isLoop = false; };
         return PositionProbe(g, kHome, kMarker);
       },
       3.55},
      {"SnakeMove",
       [](std::function<void()>&) {
         auto* g = MoversWorld::Obj("snake", kHome);
         auto* mk = MoversWorld::Obj("marker", kMarker);
         Mover<SnakeMove>(g, [&](SnakeMove& o) {
           o.pointTarget = mk;
           // ShakeMove opens the cycle with its 0.5 s shake, so the return comes at 0.5 + 1.0 +
           // 0.05 + 2.0 = 3.55 s.
           o.isLoop = false;
         })->ShakeMove();
         return PositionProbe(g, kHome, kMarker);
       },
       3.55},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::Reset();
    now = 0.0;
    std::function<void()> mid;
    const Probe p = c.make(mid);
    Trace tr = Record(p, 1.5);
    if (mid) mid();
    // Eight more seconds leave ample room for a second cycle, which would take under 4 s, to show
    // itself if the gate let one through.
    const Trace rest = Record(p, 8.0);
    ASSERT_FALSE(rest.arriveStart.empty());
    // Times in the second trace count from its own beginning, so the 1.5 s already run are added.
    // An arrival at 1.55 s there means 3.05 s into the cycle.
    EXPECT_NEAR(1.5 + rest.arriveStart.back(), c.away, kTol);
    EXPECT_TRUE(rest.leaveStart.empty() || rest.leaveStart.back() < rest.arriveStart.back()) << "no second cycle";
    EXPECT_TRUE(Near(p.value(), p.start));
  }
}

// ---------------------------------------------------------------------------
// Pauses: tweens freeze at time scale 0, holds and rests (delayed calls) go on.

struct PauseCase {
  const char* name;
  // Builds with a hold of `hold` real seconds and begins the cycle now.
  std::function<Probe(float hold)> make;
  double out;      // the outward leg (game seconds)
  double preHold;  // when the hold begins
  Vec3 nextFrom;   // where the leg after the hold begins ...
  Vec3 nextTo;     // ... and ends
  double nextLeg;  // its length (game seconds)
};

std::vector<PauseCase> PauseCases() {
  // The MovePath builder captures these by value because it runs after this function has returned,
  // when references to them would dangle.
  const Vec3 a(-3, 0, 2), c(3, 0, 6);
  return {
      {"MoveObject",
       [](float hold) {
         auto* g = MoversWorld::Obj("wall", kHome);
         Mover<MoveObject>(g, [&](MoveObject& m) {
           m.distanceMove = kMarker - kHome;
           m.timeDelay = hold;
         })->Move(true);
         return PositionProbe(g, kHome, kMarker);
       },
       1.0, 1.0, kMarker, kHome, 2.0},
      {"MoveToPoint",
       [](float hold) {
         auto* g = MoversWorld::Obj("wall", kHome);
         auto* mk = MoversWorld::Obj("marker", kMarker);
         Mover<MoveToPoint>(g, [&](MoveToPoint& m) {
           m.pointTarget = mk;
           m.timeDelay = hold;
         })->Move(true);
         return PositionProbe(g, kHome, kMarker);
       },
       1.0, 1.0, kMarker, kHome, 2.0},
      {"MoveToPoint2",
       [](float hold) {
         auto* g = MoversWorld::Obj("pillar", kHome);
         auto* mk = MoversWorld::Obj("marker", kMarker);
         Mover<MoveToPoint2>(g, [&](MoveToPoint2& m) {
           m.pointTarget = mk;
           m.timeDelayBack = hold;
         })->Move(true);
         return PositionProbe(g, kHome, kMarker);
       },
       1.0, 1.0, kMarker, kHome, 2.0},
      {"MoveShake",
       [](float hold) {
         auto* g = MoversWorld::Obj("block", kHome);
         auto* mk = MoversWorld::Obj("marker", kMarker);
         // The hold begins at 1.5 s and not at 1.0 s, because the 0.5 s shake comes between the
         // arrival and the hold.
         Mover<MoveShake>(g, [&](MoveShake& m) {
           m.pointTarget = mk;
           m.timeDelayBack = hold;
         })->Move();
         return PositionProbe(g, kHome, kMarker);
       },
       1.0, 1.5, kMarker, kHome, 2.0},
      {"SnakeMove",
       [](float hold) {
         auto* g = MoversWorld::Obj("snake", kHome);
         auto* mk = MoversWorld::Obj("marker", kMarker);
         // Begun with Move and not ShakeMove, the cycle skips its opening shake and the outward
         // leg starts at once.
         Mover<SnakeMove>(g, [&](SnakeMove& m) {
           m.pointTarget = mk;
           m.timeDelayBack = hold;
         })->Move();
         return PositionProbe(g, kHome, kMarker);
       },
       1.0, 1.0, kMarker, kHome, 2.0},
      {"ScaleObject",
       [](float hold) {
         auto* g = MoversWorld::Obj("pusher", kHome);
         Mover<ScaleObject>(g, [&](ScaleObject& m) {
           m.distanceScale = Vec3(2.0f);
           m.timeDelay = hold;
         })->Move(true);
         return Probe{[g] { return g->transform()->localScale(); }, Vec3(1.0f), Vec3(3.0f)};
       },
       1.0, 1.0, Vec3(3.0f), Vec3(1.0f), 2.0},
      {"MovePath: the rest between passes",
       [a, c](float) {
         auto* g = MoversWorld::Obj("wheel", a);
         std::vector<Ref<GameObject>> pts = {MoversWorld::Obj("p0", a), MoversWorld::Obj("p1", Vec3(0, 1, 4)),
                                             MoversWorld::Obj("p2", c)};
         // The hold argument is not used, as the rest between passes is a fixed second. After it
         // the wheel jumps back to the first point, so the next leg runs from a to c, the same way
         // as the one before.
         Mover<MovePath>(g, [&](MovePath& m) {
           m.points = pts;
           m.timeMove = 1.0f;
         })->MoveFollowPath(true);
         return PositionProbe(g, a, c);
       },
       1.0, 1.0, a, c, 1.0},
  };
}

TEST_F(Movers, PauseFreezesTweensAndLetsHoldsRunOn) {
  constexpr double kPause = 2.0;
  for (const PauseCase& c : PauseCases()) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("paused in the outward leg");
      Runtime::Reset();
      const Probe p = c.make(1.0f);
      Run(c.out * 0.5);
      Time::timeScale(0.0f);
      const Vec3 frozen = p.value();
      // Makes sure the leg is really under way; a mover that had not begun would pass the frozen
      // check for the wrong reason.
      EXPECT_FALSE(Near(frozen, p.start));
      Run(kPause);
      EXPECT_TRUE(Near(p.value(), frozen)) << "the tween stays where the pause found it";
      Time::timeScale(1.0f);
      const Trace tr = Record(p, c.out);
      ASSERT_FALSE(tr.arriveGoal.empty());
      // Half of the leg was done before the pause, so a leg of 1.0 s has 0.5 s left whatever the
      // length of the pause.
      EXPECT_NEAR(tr.arriveGoal.front(), c.out * 0.5, kTol) << "and finishes its leg after the pause";
    }
    {
      SCOPED_TRACE("paused in the hold");
      Runtime::Reset();
      const Probe p = c.make(1.0f);
      Run(c.preHold + 0.2);
      Time::timeScale(0.0f);
      Run(kPause);  // the hold's remaining 0.8 s expire during the pause
      // The hold runs on real time, so its end starts the next tween during the pause, but that
      // tween does not advance at time scale 0. For MovePath the same moment shows as the jump
      // back to the first point.
      EXPECT_TRUE(Near(p.value(), c.nextFrom)) << "the next leg has begun and waits at its beginning";
      Time::timeScale(1.0f);
      // The ends are replaced by those of the next leg. For the out-and-back movers this makes
      // home the goal, and the recording starts with the object resting at the far end.
      const Trace tr = Record(Probe{p.value, c.nextFrom, c.nextTo}, c.nextLeg + 0.5);
      ASSERT_FALSE(tr.arriveGoal.empty());
      EXPECT_NEAR(tr.arriveGoal.front(), c.nextLeg, kTol) << "its whole length runs after the pause";
    }
  }
}

TEST_F(Movers, PauseFreezesAWaypointStep) {
  auto* g = Obj("saw", Vec3(0));
  std::vector<Ref<GameObject>> pts = {Obj("w", Vec3(0, 0, 4))};
  Mover<MoveFollowPoint>(g, [&](MoveFollowPoint& m) { m.points = pts; });
  Run(1.0);
  Time::timeScale(0.0f);
  const Vec3 frozen = g->transform()->position();
  // Four units at 0.5 s per unit take 2 s, so after 1 s the saw is half way, at z = 2. The
  // tolerance covers a few frames of 0.002 units each.
  EXPECT_NEAR(frozen.z, 2.0f, 0.01f);
  Run(2.0);
  EXPECT_EQ(g->transform()->position(), frozen);
  Time::timeScale(1.0f);
  // The second half of the step takes 1 s; the extra 0.01 s covers the frame on which the step
  // began.
  Run(1.01);
  EXPECT_TRUE(Near(g->transform()->position(), Vec3(0, 0, 4)));
}

// ---------------------------------------------------------------------------
// Goals read once per cycle, and fixed ends.

TEST_F(Movers, MoveToPointHeadsForTheMarkerAsItWasWhenTheCycleBegan) {
  auto* g = Obj("wall", kHome);
  auto* mk = Obj("marker", kMarker);
  auto* m = Mover<MoveToPoint>(g, [&](MoveToPoint& o) { o.pointTarget = mk; });
  m->Move(true);
  Run(0.5);
  const Vec3 moved = kHome + Vec3(-2, 0, 0);
  mk->transform()->position(moved);
  // This brings the time to 1.02 s, between the arrival at 1.0 s and the end of the hold at 1.05
  // s.
  Run(0.52);  // at the goal, in the hold
  EXPECT_EQ(g->transform()->position(), kMarker) << "the first cycle keeps its goal";
  EXPECT_EQ(m->moveEnd, kMarker);
  // Now at 3.2 s. The first cycle ended at 3.05 s and its rest at 3.1 s, so the second is 0.1 s
  // old and has read the marker's new place.
  Run(2.18);  // the next cycle has begun
  EXPECT_EQ(m->moveEnd, moved);
  const Trace next = Record(PositionProbe(g, kHome, moved), 1.0);
  ASSERT_FALSE(next.arriveGoal.empty()) << "and heads for the new place";
}

TEST_F(Movers, ScaleObjectReturnsToItsScaleAtCreation) {
  auto* g = Obj("pusher", kHome);
  g->transform()->localScale(Vec3(1, 2, 1));
  auto* m = Mover<ScaleObject>(g, [](ScaleObject& o) { o.distanceScale = Vec3(0, 0, 3); });
  EXPECT_EQ(m->scaleStart, Vec3(1, 2, 1));
  EXPECT_EQ(m->scaleEnd, Vec3(1, 2, 4));
  // The mover took both its ends when it was created, so this value must show up neither in the
  // return nor in the next goal.
  g->transform()->localScale(Vec3(5));  // something else touches it before the first cycle
  m->Move(true);
  // The return leg ends at 3.05 s, and the following rest keeps the scale still for an exact
  // comparison.
  Run(3.1);
  EXPECT_EQ(g->transform()->localScale(), Vec3(1, 2, 1));
  Run(0.5);
  // Part of the way through the second outward leg z lies between 1 and 4, so a loose lower bound
  // is enough to prove that the cycle repeats.
  EXPECT_GT(g->transform()->localScale().z, 1.5f);
  EXPECT_EQ(g->transform()->localScale().y, 2.0f) << "the goal is not recomputed from the scale now";
}

TEST_F(Movers, MoveObjectRecordsItsStartAfreshEveryCycle) {
  auto* g = Obj("wall", kHome);
  auto* m = Mover<MoveObject>(g, [](MoveObject& o) { o.distanceMove = Vec3(0, 0, 2); });
  m->Move(true);
  // The rest lasts from 3.05 to 3.1 s. Moving the wall inside it changes the start of the next
  // cycle without disturbing a running tween.
  Run(3.06);  // back at the start, in the rest before the next cycle
  EXPECT_TRUE(Near(g->transform()->position(), kHome));
  g->transform()->position(kHome + Vec3(1, 0, 0));
  // The second cycle began at 3.1 s and arrives at 4.1 s; this stops at 4.11 s, inside the hold.
  Run(1.05);
  EXPECT_EQ(m->moveStart, kHome + Vec3(1, 0, 0));
  EXPECT_TRUE(Near(g->transform()->position(), kHome + Vec3(1, 0, 2)));
}

// A spawned copy carries a copy of its template's cycle: it must drive the
// copy, even when the template was mid-cycle when it was copied.
TEST_F(Movers, CopyOfACyclingMoverDrivesItsOwnObject) {
  auto* tpl = Obj("wall", kHome);
  Mover<MoveObject>(tpl, [](MoveObject& o) { o.distanceMove = Vec3(0, 0, 2); })->Move(true);
  // The outward leg and the hold end at 1.05 s, so the template is copied with a return tween
  // running and its cycle state partly used.
  Run(1.5);  // the template is on its way back
  const Vec3 copyHome = kHome + Vec3(5, 0, 0);
  GameObject* copy = Instantiate(tpl, nullptr, copyHome, Identity());
  // Gate closed, so the copy makes a single cycle and any later motion of it would have to come
  // from the template's chain.
  copy->GetComponent<MoveObject>()->Move(false);
  Run(1.01);
  EXPECT_TRUE(Near(copy->transform()->position(), copyHome + Vec3(0, 0, 2)));
  Run(2.1);  // hold and return leg: the copy's one cycle is over
  EXPECT_TRUE(Near(copy->transform()->position(), copyHome));
  EXPECT_FALSE(Tweens::IsTweening(copy->transform()));
  // The template kept its own chain: on the return leg of its second cycle.
  EXPECT_TRUE(Tweens::IsTweening(tpl->transform()));
  EXPECT_EQ(tpl->GetComponent<MoveObject>()->moveStart, kHome);
}

// ---------------------------------------------------------------------------
// Waypoint stepping.

TEST_F(Movers, MoveFollowPointStepsHoldsAndStops) {
  auto* g = Obj("saw", Vec3(0));
  // The first waypoint is where the saw already stands, which makes the first step zero length;
  // the next two are 4 and 3 units long.
  std::vector<Ref<GameObject>> pts = {Obj("a", Vec3(0)), Obj("b", Vec3(0, 0, 4)), Obj("c", Vec3(3, 0, 4))};
  auto* m = Mover<MoveFollowPoint>(g, [&](MoveFollowPoint& o) {
    o.points = pts;
    o.loop = false;
    o.isStart = false;
  });
  Run(1.0);
  // The flag is true although the saw stands still: here it marks the mover as held, not as
  // travelling.
  EXPECT_TRUE(m->isMoving) << "held until released";
  EXPECT_EQ(m->indexPoint, 0);
  m->Move();
  Step();
  EXPECT_EQ(m->indexPoint, 1) << "a step of no length completes at once";
  EXPECT_EQ(m->duration, 0.0f);
  // A finished step is followed by the next one a frame later, so the step of 4 units needs this
  // second frame to begin.
  Step();
  EXPECT_FLOAT_EQ(m->duration, 2.0f) << "0.5 s per unit over 4 units";
  Run(2.0);
  EXPECT_TRUE(Near(g->transform()->position(), Vec3(0, 0, 4)));
  // The last step covers 3 units and takes 1.5 s, so it ends well inside these 2 s.
  Run(2.0);
  EXPECT_TRUE(Near(g->transform()->position(), Vec3(3, 0, 4)));
  // Equal to the number of waypoints: without loop the index stays one past the last and does not
  // wrap to 0.
  EXPECT_EQ(m->indexPoint, 3);
  Run(3.0);
  EXPECT_TRUE(Near(g->transform()->position(), Vec3(3, 0, 4))) << "without loop it stays at the last waypoint";
  EXPECT_FALSE(Tweens::IsTweening(g->transform()));
}

// ---------------------------------------------------------------------------
// Path passes.

struct PathCopy {
  // The template is owned here while the pool calls identify it by its raw pointer, so the
  // PathCopy must stay alive for as long as those calls are made.
  std::unique_ptr<GameObject> prefab;
  static constexpr float kTime = 1.2f;
  PathCopy() : prefab(GameObject::CreateDetached("WheelCopy")) {
    // Created before the markers because the test finds the wheel as the first child of each copy.
    GameObject* wheel = GameObject::Create("Wheel", prefab.get());
    GameObject* p0 = GameObject::Create("P0", prefab.get());
    GameObject* p1 = GameObject::Create("P1", prefab.get());
    p0->transform()->localPosition(Vec3(-3, 1, 0));
    p1->transform()->localPosition(Vec3(3, 0, 0));
    wheel->AddComponentWith<MovePath>([&](MovePath& m) {
      m.points = {p0, p1};
      m.timeMove = kTime;
      m.isSetPos = true;  // cleared at start: the copy reads its own markers
    });
  }
};

TEST_F(Movers, MovePathCopyGoesBackToThePoolWhenItsPassEnds) {
  LogCapture log;
  PathCopy t;
  GameCommon::PoolManager::CreatePool(t.prefab.get(), 2);
  GameObject* parent = Obj("launcher", Vec3(10, 0, 0));
  // Two rounds, so that the pool is used again after a copy has come back and been counted.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Each round expects exactly one destroy line, so the lines of the round before must go first.
    log.Clear();
    GameObject* copy = GameCommon::PoolManager::Spawn(t.prefab.get(), parent);
    ASSERT_NE(copy, nullptr);
    Step();  // the copy's first frame (its start step runs only the first time)
    auto* mp = copy->children().front()->GetComponent<MovePath>();
    mp->MoveFollowPath(false);
    // The parent stands at x = 10 and the marker at local (-3, 1, 0), which gives (7, 1, 0). The
    // template's own marker would give x = -3, so this also shows that the copy follows its own
    // points.
    EXPECT_TRUE(Near(mp->transform()->position(), Vec3(7, 1, 0))) << "the pass begins at the first point";
    // Stops 0.01 s before the pass ends and then steps just past it, which pins the return to the
    // end of the pass.
    Run(PathCopy::kTime - 0.01);
    EXPECT_TRUE(GameCommon::PoolManager::IsSpawned(Ref<GameObject>(copy)));
    EXPECT_EQ(log.Count("destroy"), 0);
    Run(0.02);
    EXPECT_FALSE(GameCommon::PoolManager::IsSpawned(Ref<GameObject>(copy)));
    EXPECT_FALSE(copy->activeSelf());
    // The wheel is left on its last point, 10 + 3 = 13; going back to the pool does not reset it.
    EXPECT_TRUE(Near(mp->transform()->position(), Vec3(13, 0, 0)));
    // The long wait would expose a second pass or a second return of the same copy.
    Run(3.0);
    EXPECT_EQ(log.Count("destroy"), 1);
    EXPECT_EQ(GameCommon::PoolManager::CountSpawned(t.prefab.get()), 0);
    EXPECT_EQ(GameCommon::PoolManager::CountPooled(t.prefab.get()), 2) << "no copy is lost or added";
  }
}

TEST_F(Movers, MovePathSinglePointAndRandomMaterials) {
  auto* g = Obj("ball", Vec3(5));
  auto* renderer = g->AddComponent<MeshRenderer>();
  // The rim is the second material of both sets, so only the first slot tells which set was drawn.
  auto red = std::make_shared<Material>(), blue = std::make_shared<Material>(), rim = std::make_shared<Material>();
  auto* m = Mover<MovePath>(g, [&](MovePath& o) {
    o.points = {Obj("only", Vec3(1, 2, 3))};
    o.timeMove = 0.5f;
    o.isRandomMaterial = true;
    o.mesh = renderer;
    o.materials = {MaterialInfor{{red, rim}}, MaterialInfor{{blue, rim}}};
  });
  Random::InitState(11);
  m->MoveFollowPath(true);
  std::set<Material*> firsts;
  // A pass of 0.5 s and a rest of 1 s give about ten passes in this time. The goal is a place off
  // the path, as only departures from the point matter here.
  const Trace tr = Record(PositionProbe(g, Vec3(1, 2, 3), Vec3(-1)), 15.0);
  EXPECT_TRUE(tr.leaveStart.empty()) << "a one-point path stays on its point";
  for (int i = 0; i < 20; ++i) {
    // Fatal, because the lines below index both slots.
    ASSERT_EQ(renderer->materials().size(), 2u);
    EXPECT_EQ(renderer->materials()[1], rim);
    firsts.insert(renderer->materials()[0].get());
    Run(1.5);  // one pass and its rest
  }
  EXPECT_EQ(firsts, (std::set<Material*>{red.get(), blue.get()}));
}

// ---------------------------------------------------------------------------
// Broken template data: one line naming the object, and no motion.

struct BadCase {
  const char* name;
  std::function<void(GameObject*)> build;  // adds the broken mover and begins it
};

TEST_F(Movers, BrokenTemplateDataLogsOnceAndStaysStill) {
  const std::vector<BadCase> cases = {
      {"MoveToPoint without pointTarget",
       [](GameObject* g) { Mover<MoveToPoint>(g, [](MoveToPoint& m) { m.isStart = true; })->Move(true); }},
      {"MoveToPoint2 without pointTarget",
       [](GameObject* g) { Mover<MoveToPoint2>(g, [](MoveToPoint2& m) { m.isStart = true; })->Move(true); }},
      {"MoveShake without pointTarget",
       [](GameObject* g) { Mover<MoveShake>(g, [](MoveShake& m) { m.isStart = true; })->Move(); }},
      {"SnakeMove without pointTarget", [](GameObject* g) { Mover<SnakeMove>(g, [](SnakeMove&) {})->ShakeMove(); }},
      {"MoveToPoint whose marker was destroyed",
       [](GameObject* g) {
         auto* mk = MoversWorld::Obj("marker", kMarker);
         Mover<MoveToPoint>(g, [&](MoveToPoint& m) { m.pointTarget = mk; });
         // The marker goes after the field was set and before the cycle begins, so a check made
         // only when the component is created would miss it.
         DestroyImmediate(mk);
         g->GetComponent<MoveToPoint>()->Move(true);
       }},
      {"MovePath with no points",
       [](GameObject* g) { Mover<MovePath>(g, [](MovePath& m) { m.isStart = true; })->MoveFollowPath(false); }},
      {"MovePath with random materials but none listed",
       [](GameObject* g) {
         auto* r = g->AddComponent<MeshRenderer>();
         Mover<MovePath>(g, [&](MovePath& m) {
           // The path itself is usable. The object staying at home therefore proves that the
           // material fault alone keeps the pass from beginning.
           m.points = {MoversWorld::Obj("p", Vec3(4, 0, 0))};
           m.isRandomMaterial = true;
           m.mesh = r;
           m.isStart = true;
         });
       }},
      {"MovePath with random materials but no mesh",
       [](GameObject* g) {
         Mover<MovePath>(g, [&](MovePath& m) {
           m.points = {MoversWorld::Obj("p", Vec3(4, 0, 0))};
           m.isRandomMaterial = true;
           // The reverse of the case above: there is a material to draw but no renderer to put it
           // on.
           m.materials = {MaterialInfor{{std::make_shared<Material>()}}};
           m.isStart = true;
         });
       }},
      {"MoveFollowPoint with no points", [](GameObject* g) { Mover<MoveFollowPoint>(g, [](MoveFollowPoint&) {}); }},
      {"MoveFollowPoint with a missing waypoint",
       [](GameObject* g) { Mover<MoveFollowPoint>(g, [](MoveFollowPoint& m) { m.points = {Ref<GameObject>()}; }); }},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::Reset();
    LogCapture log;
    GameObject* g = Obj("BrokenTrap", kHome);
    c.build(g);
    // Longer than a default cycle, so a mover that tried again later would have time to log a
    // second line or to move.
    Run(4.0);
    // Several cases begin the mover twice, through isStart and through a direct call, and still
    // only one line may appear. Counting by the object's name also proves that the message tells
    // which object is broken.
    EXPECT_EQ(log.CountContaining("BrokenTrap"), 1) << ::testing::PrintToString(log.texts());
    EXPECT_TRUE(Near(g->transform()->position(), kHome));
    EXPECT_FALSE(Tweens::IsTweening(g->transform()));
  }
}

// ---------------------------------------------------------------------------
// The trap templates, as a careful racer waiting in front of one sees them:
// its look-ahead box finds the Trap-layer parts for a while every cycle,
// and clears for long enough to run through.

TEST(MoverTraps, EveryTemplateBlocksAndOpensTheLookAheadInTurn) {
  constexpr double kFrame = Time::kHeadlessFrame;
  constexpr double kSeconds = 32.0;
  // The start-line lanes, and the offsets of the lane triggers.
  const float lanes[] = {-1.5f, -0.95f, 0.0f, 0.95f, 1.5f};
  constexpr int kLanes = int(std::size(lanes));
  for (const char* name : {"TrapCrusherBlock", "TrapSlidingWalls", "TrapSinkingPillars", "TrapShakeHammer",
                           "TrapSnakeStrike", "TrapSpringPusher", "TrapWheelRamp", "TrapSawPatrol"}) {
    SCOPED_TRACE(name);
    // Created inside the loop so that each template runs in an engine of its own, with no parts of
    // the previous trap in the way of the casts.
    TestWorld world;
    GameDefine::SetUpCollisionMatrix();
    content::RegisterMoverTraps();
    GameObject* tpl = Templates::Find(name);
    ASSERT_NE(tpl, nullptr);
    LogCapture log;
    Instantiate(tpl, nullptr, Vec3(0.0f), Identity());
    // The mask has just the Trap bit set, so parts of the template on other layers do not count as
    // blocking.
    const int mask = 1 << LayerMask::NameToLayer(LayerName(LayerInGame::Trap));
    // What one lane has seen so far: its present state, when that state began, and the lengths of
    // the finished stretches of each kind.
    struct Runs {
      bool blocked = false;
      double since = 0.0;
      int changes = 0;
      std::vector<double> blockedRuns, clearRuns;
    };
    Runs runs[kLanes];
    for (double t = 0.0; t < kSeconds; t += kFrame) {
      world.Frames(1);
      for (int i = 0; i < kLanes; ++i) {
        // Where a racer stops when its 2.5 m look-ahead first meets the trap line.
        const bool hit = Physics::BoxCast(Vec3(lanes[i], 1.0f, -2.2f), Vec3(0.5f, 1.0f, 0.5f), Vec3(0, 0, 1),
                                          Identity(), 2.5f, mask);
        Runs& r = runs[i];
        // Only a change of state ends a stretch. One still open when the recording stops is left
        // out, as its full length is unknown.
        if (hit == r.blocked) continue;
        // The first stretch is cut by the start of the recording: not counted.
        if (r.changes++ > 0) (r.blocked ? r.blockedRuns : r.clearRuns).push_back(t - r.since);
        // Changed after the push above, which files the finished stretch under the state it had.
        r.blocked = hit;
        r.since = t;
      }
    }
    for (int i = 0; i < kLanes; ++i) {
      SCOPED_TRACE(lanes[i]);
      const Runs& r = runs[i];
      // Two finished stretches of each kind show that the trap keeps cycling; one could come from
      // a single stroke.
      EXPECT_GE(r.blockedRuns.size(), 2u) << "the trap reaches this lane";
      EXPECT_GE(r.clearRuns.size(), 2u) << "and leaves it again";
      // Every finished stretch is held to the limit and not the average, since one long block or
      // one short opening is enough to catch a racer.
      for (double b : r.blockedRuns) EXPECT_LE(b, 1.8) << "a waiting racer is never forced in";
      for (double c : r.clearRuns) EXPECT_GE(c, 0.8) << "an opening a racer can run through";
    }
    // The movers report broken data through the log, so a silent run also means that the
    // registered templates have their markers and points wired.
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.texts());
  }
}

}  // namespace
