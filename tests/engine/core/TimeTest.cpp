// Fixed steps, time scale and the clocks.
#include <gtest/gtest.h>

#include "engine/core/TestWorld.h"

using namespace engine;

namespace {
// Counts fixed steps and frames apart, since one frame may hold no step or several.
struct StepCounter : Component {
  int fixed = 0, updates = 0;
  float lastFixedDelta = 0;
  void FixedUpdate() override {
    fixed++;
    // Inside a fixed step deltaTime must read as the step length, not the frame length, so it is
    // noted here for checking afterwards.
    lastFixedDelta = Time::deltaTime();
  }
  void Update() override { updates++; }
};
}  // namespace

TEST(TimeTest, FixedStepCounts) {
  // Steps come to frames * frame * scale / 0.02: 60 frames of 1/60 at scale 0.5 give 25. In the
  // last row 0.5 s would hold 25 steps, but the cap leaves 5 per frame, so 4 * 5 = 20.
  struct Case {
    double frame;
    float scale;
    int frames;
    int steps;
    const char* why;
  } cases[] = {
      {1.0 / 60, 1.0f, 60, 50, "60 fps for a second gives 50 steps"},
      {1.0 / 60, 1.0f, 3, 2, "three 1/60 frames reach 0.04 exactly"},
      {0.02, 1.0f, 10, 10, "one step per 0.02 frame"},
      {0.05, 1.0f, 4, 10, "two or three steps per 0.05 frame"},
      {1.0 / 60, 0.0f, 120, 0, "time scale 0 stops fixed steps"},
      {1.0 / 60, 0.5f, 60, 25, "half speed gives half the steps"},
      {1.0 / 60, 2.0f, 60, 100, "double speed gives twice the steps"},
      {0.5, 1.0f, 4, 20, "a long frame runs at most 5 steps"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    TestWorld world;
    Time::timeScale(c.scale);
    auto* s = GameObject::Create("s")->AddComponent<StepCounter>();
    world.Frames(c.frames, c.frame);
    EXPECT_EQ(s->fixed, c.steps);
    EXPECT_EQ(s->updates, c.frames);
    // With no step run, the noted length is still its initial 0.
    if (s->fixed) {
      EXPECT_FLOAT_EQ(s->lastFixedDelta, 0.02f);
    }
  }
}

TEST(TimeTest, ScaledAndUnscaledClocks) {
  TestWorld world;
  Time::timeScale(0.5f);
  world.Frames(60, 1.0 / 60);
  EXPECT_NEAR(Time::time(), 0.5f, 1e-4f);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4f);
  Time::timeScale(0.0f);
  // Half a second passes at scale 0: only the unscaled clock moves, from 1.0 to 1.5, while frames
  // go on counting, 60 + 30.
  world.Frames(30, 1.0 / 60);
  EXPECT_NEAR(Time::time(), 0.5f, 1e-4f);
  EXPECT_NEAR(Time::unscaledTime(), 1.5f, 1e-4f);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_EQ(Time::frameCount(), 90u);
}
