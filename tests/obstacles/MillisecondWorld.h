// The world the mover and rotator tests step: millisecond frames on the
// headless clock, with the time since the test began, and a trace of when a
// watched value leaves and reaches the two ends of its motion.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/TestWorld.h"
#include "engine/core/Time.h"

/// Times (seconds since recording began) at which a value left or reached an end.
struct Trace {
  std::vector<double> leaveStart, arriveStart, arriveGoal, leaveGoal;

  /// First time in `v` at or after `from`, or -1.
  static double After(const std::vector<double>& v, double from) {
    for (double t : v)
      if (t >= from - 1e-9) return t;
    return -1.0;
  }
  /// Last time in `v` before `until`, or -1.
  static double Before(const std::vector<double>& v, double until) {
    double r = -1.0;
    for (double t : v)
      if (t < until) r = t;
    return r;
  }
};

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

  /// Runs `seconds`, noting every frame on which `atStart()` or `atGoal()` changed.
  Trace Watch(double seconds, const std::function<bool()>& atStart, const std::function<bool()>& atGoal) {
    Trace tr;
    const double begin = now;
    bool wasStart = atStart(), wasGoal = atGoal();
    const int n = int(seconds / kDt + 0.5);
    for (int i = 0; i < n; ++i) {
      Step();
      const bool s = atStart(), g = atGoal();
      const double t = now - begin;
      if (wasStart && !s) tr.leaveStart.push_back(t);
      if (!wasStart && s) tr.arriveStart.push_back(t);
      if (!wasGoal && g) tr.arriveGoal.push_back(t);
      if (wasGoal && !g) tr.leaveGoal.push_back(t);
      wasStart = s;
      wasGoal = g;
    }
    return tr;
  }
};
