// Sequences: a timeline of tweens and callbacks played as one tween.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// The world is a member, so it exists before SetUp creates the object in it. Callbacks write their
// names into the trace, which turns their order into something that can be compared.
struct Sequences : ::testing::Test {
  TestWorld world;
  Transform* t = nullptr;
  std::vector<std::string> trace;
  void SetUp() override { t = GameObject::Create("seq")->transform(); }
  // The time is counted from the start of the world and is not a span, so a moment already passed
  // runs no frame. Unscaled time is used because scaled time stands still at time scale 0 and the
  // loop would not end. The small margin keeps rounding from adding a frame.
  void RunTo(double seconds) {
    while (Time::unscaledTimeAsDouble() + 1e-9 < seconds) world.Frames(1);
  }
  // Out along x, growing at the same time, a pause, a callback, then up along y.
  Sequence Build() {
    // The move and the scale share the first second, since Join starts beside the tween appended
    // before it. The pause lasts until 1.5, where the callback sits, and the move up fills 1.5 to
    // 2.5. InsertCallback takes a time of its own, so the last call added here is the first to
    // fire.
    return Tweens::CreateSequence()
        .Append(Tweens::Move(t, Vec3(1, 0, 0), 1.0f).SetEase(Ease::Linear))
        .Join(Tweens::Scale(t, 2.0f, 1.0f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([this] { trace.push_back("callback"); })
        .Append(Tweens::Move(t, Vec3(1, 1, 0), 1.0f).SetEase(Ease::Linear).OnComplete([this] {
          trace.push_back("up done");
        }))
        .InsertCallback(0.0f, [this] { trace.push_back("begin"); });
  }
};

}  // namespace

TEST_F(Sequences, PlaysItsTimelineInOrder) {
  Sequence s = Build();
  s.OnComplete([this] { trace.push_back("complete"); });
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  RunTo(0.5);
  EXPECT_NEAR(t->position().x, 0.5f, 1e-3f);
  EXPECT_NEAR(t->localScale().x, 1.5f, 1e-3f);
  RunTo(1.25);
  EXPECT_EQ(t->position(), Vec3(1, 0, 0));
  EXPECT_EQ(trace, std::vector<std::string>{"begin"});
  // This is one frame before the callback is due, to show that it does not fire early.
  RunTo(1.5 - 1.0 / 60.0);
  EXPECT_EQ(trace.size(), 1u);
  RunTo(1.5);
  EXPECT_EQ(trace.back(), "callback");
  RunTo(2.0);
  EXPECT_NEAR(t->position().y, 0.5f, 1e-3f);
  EXPECT_TRUE(s.IsActive());
  RunTo(2.5);
  EXPECT_EQ(t->position(), Vec3(1, 1, 0));
  // The last member and the sequence end in the same frame; the member must report first.
  const std::vector<std::string> want = {"begin", "callback", "up done", "complete"};
  EXPECT_EQ(trace, want);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, LoopsReplayMembersAndCallbacks) {
  struct Case {
    const char* why;
    LoopType type;
    Vec3 end;
    int callbacks;
  };
  // On the way back the callback is passed but not called, so yoyo counts 1 over two passes where
  // restart counts 2.
  const Case cases[] = {
      {"restart: every pass from the first start", LoopType::Restart, Vec3(1, 1, 0), 2},
      {"yoyo: the second pass plays back to the start", LoopType::Yoyo, Vec3(0, 0, 0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case has a world of its own, and the times below count from its start. RunTo steps the
    // fixture's world, so it cannot be used here.
    TestWorld w;
    t = GameObject::Create("seq")->transform();
    trace.clear();
    Sequence s = Build();
    s.SetLoops(2, c.type);
    std::vector<Vec3> atPassStart;
    s.OnStepComplete([&] { atPassStart.push_back(t->position()); });
    while (Time::unscaledTimeAsDouble() + 1e-9 < 2.5 + 0.25) w.Frames(1);
    // The second pass is 0.25 seconds old. Restarted, it has moved x to 0.25; played backwards, it
    // stands at 2.25 on the timeline, 0.75 into the move up.
    if (c.type == LoopType::Restart)
      EXPECT_NEAR(t->position().x, 0.25f, 1e-3f) << "second pass began again from the start";
    else
      EXPECT_NEAR(t->position().y, 0.75f, 1e-3f) << "second pass runs backwards";
    while (Time::unscaledTimeAsDouble() + 1e-9 < 5.5) w.Frames(1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(t->position(), c.end);
    EXPECT_EQ(int(std::count(trace.begin(), trace.end(), "callback")), c.callbacks);
    EXPECT_EQ(atPassStart.size(), 2u);
  }
}

TEST_F(Sequences, KillingTheSequenceEndsItsMembersAndMembersCannotBeControlled) {
  Tween member = Tweens::Move(t, Vec3(5, 0, 0), 1.0f);
  int memberKills = 0;
  member.OnKill([&] { ++memberKills; });
  Sequence s = Tweens::CreateSequence().Append(member);
  RunTo(0.25);
  // The capture begins after the setup, so it holds just the messages of the two refused calls.
  LogCapture log;
  member.Kill();
  member.Pause();
  EXPECT_TRUE(member.IsActive());
  EXPECT_EQ(log.CountContaining("sequence member"), 2);
  RunTo(0.5);
  EXPECT_GT(t->position().x, 1.0f) << "still played by the sequence";
  s.Kill();
  EXPECT_FALSE(member.IsActive());
  // The count of 1 comes from killing the sequence; the refused Kill above must not have called
  // the listener.
  EXPECT_EQ(memberKills, 1);
  const Vec3 stopped = t->position();
  RunTo(2.0);
  // Killing leaves the object where it was and does not carry it on to the end value.
  EXPECT_EQ(t->position(), stopped);
}

TEST_F(Sequences, StartedSequencesRefuseNewMembersAndFreezeWithGameTime) {
  Sequence s = Tweens::CreateSequence().Append(Tweens::Move(t, Vec3(2, 0, 0), 1.0f).SetEase(Ease::Linear));
  RunTo(0.5);
  LogCapture log;
  Tween late = Tweens::Scale(t, 3.0f, 1.0f);
  // The refusal leaves the late tween free: it starts at 0.5, stands still from 0.5 to 1.5 with
  // the time scale at 0, and needs one more second, so it ends at 2.5.
  s.Append(late);
  EXPECT_EQ(log.CountContaining("already started"), 1);
  Time::timeScale(0.0f);
  RunTo(1.5);
  EXPECT_NEAR(t->position().x, 1.0f, 1e-3f);
  Time::timeScale(1.0f);
  RunTo(2.0);
  // Half a second was played before the freeze and half a second after it, which completes the
  // move at 2.0 on the unscaled clock.
  EXPECT_EQ(t->position().x, 2.0f);
  EXPECT_FALSE(s.IsActive());
  RunTo(2.5);
  EXPECT_EQ(t->localScale(), Vec3(3.0f)) << "the refused tween ran on its own";
}
