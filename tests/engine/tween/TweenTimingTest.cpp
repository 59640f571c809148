// Clocks, delays, loops, callbacks and control from inside callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/TestWorld.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// Checks when tweens advance and when their callbacks run: on which clock, after what delay, over
// how many loops, and what happens when they are killed, completed, paused or made from inside a
// callback. The world is stepped in frames of fixed length up to a chosen time, and the value, the
// handle or a trace of callbacks is compared there. RunTo takes a point in time while Seconds and
// Frames take a span, so the two styles add up differently when mixed. This constant lets a test
// stop exactly one frame before something is due.
constexpr double kFrame = Time::kHeadlessFrame;

struct TweenTiming : ::testing::Test {
  TestWorld world;
  // Frames until `seconds` of real time have passed since the test began.
  void RunTo(double seconds) {
    while (Time::unscaledTimeAsDouble() + 1e-9 < seconds) world.Frames(1);
  }
};

// Drops repeats so that a callback trace reads as phases.
std::vector<std::string> Phases(const std::vector<std::string>& v) {
  std::vector<std::string> out;
  // Compares with the last entry kept, so only neighbours merge: update, update, step, update
  // becomes update, step, update.
  for (const auto& s : v)
    if (out.empty() || out.back() != s) out.push_back(s);
  return out;
}

// Creates a tween in its first Update: the tween's clock starts at that frame's time.
struct Starter : Component {
  float value = 0.0f;
  double createdAt = -1.0, doneAt = -1.0;
  void Update() override {
    // A negative createdAt means no tween has been made yet; later Updates stop here so that one
    // tween is measured.
    if (createdAt >= 0.0) return;
    createdAt = Time::timeAsDouble();
    Tweens::Value(0.0f, 1.0f, 0.5f, [this](float v) { value = v; }).SetEase(Ease::Linear).OnComplete([this] {
      doneAt = Time::timeAsDouble();
    });
  }
};

}  // namespace

TEST_F(TweenTiming, ValueTweenTakesItsDurationWithTheDefaultEase) {
  float v = -1.0f;
  Tween t = Tweens::Value(0.0f, 10.0f, 1.0f, [&](float x) { v = x; });
  RunTo(0.5);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so the value is near 7.5, not 5.
  EXPECT_NEAR(v, 10.0f * EaseValue(Ease::OutQuad, 0.5f), 1e-3f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_NEAR(t.Elapsed(), 0.5f, 1e-4f);
  // The remaining half second is 30 frames: 29 leave the tween alive and the next one ends it.
  world.Frames(29);
  EXPECT_TRUE(t.IsActive()) << "one frame before the end";
  world.Frames(1);
  EXPECT_EQ(v, 10.0f);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(Runtime::GetSystem<TweenSystem>().activeCount(), 0);
}

TEST_F(TweenTiming, TweenMadeInUpdateCountsFromThatFrame) {
  Runtime::GetSystem<TweenSystem>();  // running already, as in a game
  world.Frames(3);
  auto* s = GameObject::Create("s")->AddComponent<Starter>();
  world.Frames(1);
  ASSERT_GE(s->createdAt, 0.0);
  EXPECT_EQ(s->value, 0.0f) << "started in the frame it was made, without advancing";
  // Fifteen frames are a quarter of a second, half of this tween's duration. Had the frame of its
  // creation counted too, the value would be past 0.5.
  world.Frames(15);
  EXPECT_NEAR(s->value, 0.5f, 1e-4f);
  world.Frames(15);
  EXPECT_NEAR(s->doneAt - s->createdAt, 0.5, 1e-6);
}

TEST_F(TweenTiming, GameTimeFreezesAtTimeScaleZeroWhileRealTimeRuns) {
  float game = 0.0f, real = 0.0f;
  int realCalls = 0, gameCalls = 0;
  Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { game = x; }).SetEase(Ease::Linear);
  // SetUpdate(true) moves this tween to real time; the one above stays on game time, the default
  // for value tweens.
  Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { real = x; }).SetEase(Ease::Linear).SetUpdate(true);
  Tweens::DelayedCall(0.75f, [&] { ++realCalls; });
  // Delayed calls run on real time by default; the false at the end puts this one on game time.
  Tweens::DelayedCall(
      0.75f, [&] { ++gameCalls; }, false);
  RunTo(0.25);
  Time::timeScale(0.0f);
  RunTo(1.25);
  EXPECT_NEAR(game, 0.25f, 1e-4f) << "game-time tween stood still";
  EXPECT_EQ(real, 1.0f);
  EXPECT_EQ(realCalls, 1) << "real-time delayed call fired during the pause";
  EXPECT_EQ(gameCalls, 0);
  Time::timeScale(1.0f);
  // The game-time call had used 0.25 s of its 0.75 s before the pause. Game time moves again from
  // 1.25, so the call is due at 1.25 + 0.5 = 1.75 and must not have fired one frame earlier.
  RunTo(1.25 + 0.5 - kFrame);
  EXPECT_EQ(gameCalls, 0);
  RunTo(1.75);
  EXPECT_EQ(gameCalls, 1);
  // The game tween needs 0.75 s more after the pause, which ends at 2.0.
  RunTo(2.0);
  EXPECT_EQ(game, 1.0f);
  EXPECT_EQ(realCalls, 1);
}

TEST_F(TweenTiming, DelayWaitsAndStartValuesAreReadWhenItEnds) {
  float source = 2.0f;
  int starts = 0;
  // The getter is what lets the start value be read late: it is called when the delay is over, not
  // when the tween is made.
  Tween t = Tweens::To([&] { return source; }, [&](float x) { source = x; }, 10.0f, 1.0f)
                .SetEase(Ease::Linear)
                .SetDelay(0.5f)
                .OnStart([&] { ++starts; });
  RunTo(0.25);
  EXPECT_EQ(source, 2.0f);
  source = 6.0f;  // someone else moves it during the delay
  RunTo(0.5);
  EXPECT_EQ(starts, 1);
  RunTo(1.0);
  // Half of the way from 6 to 10 is 8; a start value read at creation would give 2 + 4 = 6.
  EXPECT_NEAR(source, 8.0f, 1e-3f) << "halfway from 6, where it stood when the delay ended";
  // Elapsed leaves the delay out: 1.0 s on the clock less 0.5 s of waiting.
  EXPECT_NEAR(t.Elapsed(), 0.5f, 1e-4f);
  RunTo(1.5);
  EXPECT_EQ(source, 10.0f);
}

TEST_F(TweenTiming, LoopsRestartYoyoAndIncrement) {
  struct Case {
    const char* why;
    int loops;
    LoopType type;
    std::vector<std::pair<double, float>> samples;  // time, value
    bool activeAtLastSample;
  };
  // Loops last 1 s, so the whole part of a sample time counts finished loops and the rest is the
  // position in the current one. In yoyo the odd loops run backwards: 1.25 gives 1 - 0.25 = 0.75,
  // and 11.25 gives the same after eleven loops. Incremental adds a full range per finished loop:
  // 1.5 gives 1 + 0.5.
  const Case cases[] = {
      {"restart begins every loop at the start",
       3,
       LoopType::Restart,
       {{0.5, 0.5f}, {1.5, 0.5f}, {2.25, 0.25f}, {3.0, 1.0f}},
       false},
      {"yoyo plays every other loop backwards", 2, LoopType::Yoyo, {{0.5, 0.5f}, {1.25, 0.75f}, {2.0, 0.0f}}, false},
      {"incremental goes on from the last end",
       3,
       LoopType::Incremental,
       {{0.5, 0.5f}, {1.5, 1.5f}, {3.0, 3.0f}},
       false},
      {"endless yoyo keeps going", -1, LoopType::Yoyo, {{10.25, 0.25f}, {11.25, 0.75f}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Sample times count from zero, so each case needs a world whose clock starts afresh.
    TestWorld w;
    float v = -1.0f;
    int steps = 0;
    Tween t = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; })
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, c.type)
                  .OnStepComplete([&] { ++steps; });
    for (auto [time, want] : c.samples) {
      while (Time::unscaledTimeAsDouble() + 1e-9 < time) w.Frames(1);
      EXPECT_NEAR(v, want, 1e-3f) << "at " << time;
    }
    EXPECT_EQ(t.IsActive(), c.activeAtLastSample);
    // An endless tween has no final number of steps to compare with.
    if (c.loops > 0) {
      EXPECT_EQ(steps, c.loops);
    }
  }
}

TEST_F(TweenTiming, CallbacksRunInOrderAndUpdateComesBeforeComplete) {
  std::vector<std::string> trace;
  Tweens::Value(0.0f, 1.0f, 0.25f, [](float) {})
      .SetLoops(2)
      .OnStart([&] { trace.push_back("start"); })
      .OnUpdate([&] { trace.push_back("update"); })
      .OnStepComplete([&] { trace.push_back("step"); })
      .OnComplete([&] { trace.push_back("complete"); })
      .OnKill([&] { trace.push_back("kill"); });
  world.Seconds(1.0);
  // The last value of a loop is reported by an update before its step. Only the last loop is
  // followed by complete, and a tween that completes normally still gets its kill callback
  // afterwards.
  const std::vector<std::string> want = {"start", "update", "step", "update", "step", "complete", "kill"};
  EXPECT_EQ(Phases(trace), want);
}

TEST_F(TweenTiming, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
  float a = 0.0f, b = 0.0f;
  std::vector<std::string> trace;
  Tween ta = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { a = x; })
                 .SetEase(Ease::Linear)
                 .OnComplete([&] { trace.push_back("a complete"); })
                 .OnKill([&] { trace.push_back("a kill"); });
  Tween tb = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { b = x; })
                 .SetEase(Ease::Linear)
                 .SetLoops(-1)
                 .OnComplete([&] { trace.push_back("b complete"); })
                 .OnKill([&] { trace.push_back("b kill"); });
  RunTo(0.5);
  ta.Kill();
  // Complete reports both complete and kill, while a plain Kill reports kill alone and leaves the
  // value where it stood.
  tb.Complete();
  EXPECT_NEAR(a, 0.5f, 1e-4f);
  EXPECT_EQ(b, 1.0f) << "an endless tween completes at the end of its loop";
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  const std::vector<std::string> want = {"a kill", "b complete", "b kill"};
  EXPECT_EQ(trace, want);
  ta.Kill(true);  // dead handles do nothing
  // Setters on a dead handle can be chained but attach nothing, so "late" never reaches the trace.
  ta.SetEase(Ease::InBack).OnComplete([&] { trace.push_back("late"); });
  world.Seconds(1.0);
  EXPECT_EQ(trace, want);
  EXPECT_NEAR(a, 0.5f, 1e-4f);
}

TEST_F(TweenTiming, CallbacksMayKillCompleteAndCreateTweens) {
  std::vector<std::string> trace;
  float bValue = 0.0f, cValue = 0.0f;
  int dUpdates = 0;
  // Declared before the tweens are made so that the callback can capture them by reference; by the
  // time it acts, at 0.5 s, all three handles are filled in.
  Tween b, c, self;
  bool hit = false;
  self = Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {})
             .OnUpdate([&] {
               // Uses the same tolerance as RunTo, so the callback acts in the very frame at which
               // RunTo(0.5) stops. The hit flag keeps it to one go.
               if (hit || Time::unscaledTimeAsDouble() + 1e-9 < 0.5) return;
               hit = true;
               b.Kill();
               c.Complete();
               self.Kill();  // kills itself from inside its own callback
               Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] { ++dUpdates; });
               trace.push_back("a acted");
             })
             .OnComplete([&] { trace.push_back("a complete"); })
             .OnKill([&] { trace.push_back("a kill"); });
  b = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { bValue = x; }).SetEase(Ease::Linear).OnKill([&] {
    trace.push_back("b kill");
  });
  c = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { cValue = x; }).OnComplete([&] { trace.push_back("c complete"); });
  RunTo(0.5);
  // Kill and Complete call back at once, not at the end of the frame. That is why "a kill" stands
  // before "a acted", although the callback that killed the tween was still running.
  const std::vector<std::string> want = {"b kill", "c complete", "a kill", "a acted"};
  EXPECT_EQ(trace, want);
  EXPECT_LT(bValue, 0.5f) << "b was killed before its update of that frame";
  EXPECT_EQ(cValue, 1.0f);
  EXPECT_EQ(dUpdates, 0) << "a tween made in a callback waits for the next frame";
  world.Frames(1);
  EXPECT_EQ(dUpdates, 1);
  world.Seconds(2.0);
  EXPECT_EQ(trace, want);
}

TEST_F(TweenTiming, CompleteFromItsOwnUpdateFinishesOnce) {
  float v = 0.0f;
  int completes = 0;
  Tween t;
  // Completing from OnUpdate re-enters the tween while it is being updated. The value must jump to
  // 5 long before the 2 s are up, and the completion must not be reported again when the outer
  // update returns.
  t = Tweens::Value(0.0f, 5.0f, 2.0f, [&](float x) { v = x; }).OnUpdate([&] { t.Complete(); }).OnComplete([&] {
    ++completes;
    Tweens::KillAll();  // and everything else, from inside a completion
  });
  Tween other = Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {});
  world.Frames(3);
  EXPECT_EQ(v, 5.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(other.IsActive());
}

TEST_F(TweenTiming, PauseHoldsOneTweenAndPlayResumesIt) {
  float v = 0.0f;
  Tween t = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear);
  RunTo(0.25);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  RunTo(1.0);
  EXPECT_NEAR(v, 0.25f, 1e-4f);
  t.Play();
  // Time spent paused does not count: 0.25 s before the pause and 0.5 s after it give 0.75.
  RunTo(1.5);
  EXPECT_NEAR(v, 0.75f, 1e-4f);
}

TEST_F(TweenTiming, HandlesDoNotOutliveAReset) {
  Tween old = Tweens::Value(0.0f, 1.0f, 5.0f, [](float) {});
  ASSERT_TRUE(old.IsActive());
  // The old handle is kept across the reset on purpose. If a slot alone identified a tween, the
  // old handle would now answer for the fresh one and could kill it.
  Runtime::Reset();
  Tween fresh = Tweens::Value(0.0f, 1.0f, 5.0f, [](float) {});
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_FALSE(old.IsActive()) << "same slot in the new system, but not the same tween";
}
