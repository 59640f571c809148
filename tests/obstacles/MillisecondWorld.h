// The world the mover and rotator tests step: millisecond frames on the
// headless clock, with the time since the test began.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/TestWorld.h"
#include "engine/core/Time.h"

struct MillisecondWorld : ::testing::Test {
  static constexpr double kDt = 0.001;
  engine::TestWorld world;
  double now = 0.0;

  void TearDown() override { engine::Time::timeScale(1.0f); }

  void Run(double seconds) {
    const int n = int(seconds / kDt + 0.5);
    for (int i = 0; i < n; ++i) Step();
  }
  void Step() {
    world.Frames(1, kDt);
    now += kDt;
  }
};
