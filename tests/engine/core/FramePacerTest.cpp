// Frame pacing on a clock that only waits on paper: a frame "takes" the
// time the test says, a sleep moves the clock (with the overshoot a real
// sleep has), and a display with vsync moves it to its next refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/platform/FramePacer.h"

using namespace engine;

namespace {

struct PaperClock : FramePacer::Clock {
  double now = 100.0;
  double overshoot = 0.0;  // added to every sleep, as the scheduler does
  std::vector<double> asked;
  double Now() override { return now; }
  void Sleep(double s) override {
    asked.push_back(s);
    now += s + overshoot;
  }
};

/// A display whose swap waits for its next refresh (vsync holds).
struct Display {
  double hz;
  double phase = 0.0;  // when a refresh falls, in clock seconds
  double NextRefresh(double t) const {
    const double period = 1.0 / hz;
    return phase + std::ceil((t - phase) / period + 1e-9) * period;
  }
};

constexpr double kMs = 1e-3;

}  // namespace

TEST(FramePacer, SleepsWhatIsLeftOfEachRefreshPeriod) {
  struct Case {
    double hz;
    double frameMs;
    double wantSleepMs;
    const char* why;
  } cases[] = {
      {60, 4, 1000.0 / 60 - 4, "a light screen waits most of the period"},
      {60, 12, 1000.0 / 60 - 12, ""},
      {60, 14.9, 1000.0 / 60 - 14.9, "just short of a full frame"},
      {60, 15.1, 0, "a full frame (the swap may have waited already)"},
      {60, 30, 0, "a slow frame is not made slower"},
      {144, 2, 1000.0 / 144 - 2, "the display's own rate"},
      {0, 4, 1000.0 / 60 - 4, "an unknown rate is taken as 60 Hz"},
      {5, 4, 1000.0 / 60 - 4, "so is one no display has"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, " << c.frameMs << " ms: " << c.why);
    PaperClock clock;
    FramePacer pacer(clock, c.hz);
    EXPECT_EQ(pacer.EndFrame(), 0.0) << "the first frame only starts the count";
    for (int i = 0; i < 5; ++i) {
      clock.now += c.frameMs * kMs;
      EXPECT_NEAR(pacer.EndFrame() / kMs, c.wantSleepMs, 1e-6);
    }
    EXPECT_EQ(clock.asked.size(), c.wantSleepMs > 0 ? 5u : 0u) << "a frame with nothing left never calls sleep";
  }
}

TEST(FramePacer, FramesOfChangingLengthEachGetTheirRemainder) {
  PaperClock clock;
  FramePacer pacer(clock, 60);
  pacer.EndFrame();
  const double period = 1000.0 / 60;
  const double frames[] = {2, 10, 16, 40, 4, 8};
  const double want[] = {period - 2, period - 10, 0, 0, period - 4, period - 8};
  for (size_t i = 0; i < std::size(frames); ++i) {
    clock.now += frames[i] * kMs;
    EXPECT_NEAR(pacer.EndFrame() / kMs, want[i], 1e-6) << "frame " << i << " of " << frames[i] << " ms";
  }
  EXPECT_EQ(pacer.fullFrames(), 2u);
  EXPECT_EQ(pacer.sleptFrames(), 4u);
}

// When the swap itself waits for the display, the pacer must not wait a
// second time: that would halve the rate. The display's clock need not
// match the rate it reports, nor the work per frame stay the same.
TEST(FramePacer, WithVsyncHoldingItSleepsNothing) {
  struct Case {
    double reportedHz;
    double actualHz;
    const char* why;
  } cases[] = {
      {60, 60, "as reported"},
      {60, 59.94, "a display a little slower than it says"},
      {60, 60.5, "a little faster"},
      {144, 144, "a fast display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PaperClock clock;
    FramePacer pacer(clock, c.reportedHz);
    const Display display{c.actualHz, 100.0003};
    const double work[] = {1, 3, 6, 2, 5};  // ms, all well inside a period
    for (int frame = 0; frame < 600; ++frame) {
      clock.now += work[frame % 5] * kMs;
      clock.now = display.NextRefresh(clock.now);  // the swap returns at the refresh
      pacer.EndFrame();
    }
    EXPECT_TRUE(clock.asked.empty()) << "first sleep asked: " << (clock.asked.empty() ? 0.0 : clock.asked[0]);
    EXPECT_EQ(pacer.fullFrames(), 599u);
  }
}

// A real sleep wakes late. Aiming at a fixed schedule takes the overshoot
// off the next sleep, so 600 frames take 600 periods, not 600 overshoots more.
TEST(FramePacer, OversleepingDoesNotDrift) {
  for (const double overshootMs : {0.0, 0.3, 1.5}) {
    SCOPED_TRACE(overshootMs);
    PaperClock clock;
    clock.overshoot = overshootMs * kMs;
    FramePacer pacer(clock, 60);
    pacer.EndFrame();
    const double start = clock.now;
    for (int i = 0; i < 600; ++i) {
      clock.now += 4 * kMs;
      pacer.EndFrame();
    }
    EXPECT_NEAR(clock.now - start, 10.0, overshootMs * kMs + 1e-9) << "10 s at 60 Hz, give or take one overshoot";
  }
}

// A hitch (a load, a slow frame, a sleep that overran by more than a frame)
// moves the schedule instead of being made up with a burst of short frames.
TEST(FramePacer, ALateFrameIsNotMadeUpWithABurst) {
  PaperClock clock;
  FramePacer pacer(clock, 60);
  pacer.EndFrame();
  clock.now += 200 * kMs;  // a hitch
  EXPECT_EQ(pacer.EndFrame(), 0.0);
  clock.now += 4 * kMs;
  EXPECT_NEAR(pacer.EndFrame() / kMs, 1000.0 / 60 - 4, 1e-6) << "the next frame is a whole period again";

  clock.overshoot = 20 * kMs;  // one sleep wakes a frame late
  clock.now += 4 * kMs;
  pacer.EndFrame();
  clock.overshoot = 0.0;
  clock.now += 4 * kMs;
  EXPECT_EQ(pacer.EndFrame(), 0.0) << "past its deadline: no sleep";
  clock.now += 4 * kMs;
  EXPECT_NEAR(pacer.EndFrame() / kMs, 1000.0 / 60 - 4, 1e-6) << "then a whole period from there, not a shorter one";
}

TEST(FramePacer, RestartForgetsTheSchedule) {
  PaperClock clock;
  FramePacer pacer(clock, 60);
  pacer.EndFrame();
  clock.now += 4 * kMs;
  pacer.EndFrame();
  pacer.refreshRate(120);
  pacer.Restart();
  clock.now += 1 * kMs;
  EXPECT_EQ(pacer.EndFrame(), 0.0);
  clock.now += 2 * kMs;
  EXPECT_NEAR(pacer.EndFrame() / kMs, 1000.0 / 120 - 2, 1e-6);
}
