// Shared helpers of the mover tests: a world stepped in millisecond frames
// and a trace of when a watched value leaves and reaches its two ends.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MillisecondWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/TestWorld.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace movers_test {

using engine::Vec3;

/// The value a test watches (a world position or a local scale) and its two ends.
struct Probe {
  std::function<Vec3()> value;
  Vec3 start{0.0f};
  Vec3 goal{0.0f};
};

inline Probe PositionProbe(engine::GameObject* g, Vec3 start, Vec3 goal) {
  return {[g] { return g->transform()->position(); }, start, goal};
}

/// Times (seconds since recording began) at which the value left or reached an end.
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

struct MoversWorld : MillisecondWorld {
  static constexpr float kEps = 1e-4f;
  // The default ease creeps up on its goal: a coarse threshold would see
  // an arrival milliseconds early.
  static constexpr float kTraceEps = 2e-6f;

  static engine::GameObject* Obj(const std::string& name, Vec3 pos, engine::GameObject* parent = nullptr) {
    engine::GameObject* g = engine::GameObject::Create(name, parent);
    g->transform()->position(pos);
    return g;
  }

  /// Runs `seconds`, noting every frame at which the probe left or reached an end.
  Trace Record(const Probe& p, double seconds) {
    Trace tr;
    const double begin = now;
    auto at = [](Vec3 a, Vec3 b) { return glm::distance(a, b) < kTraceEps; };
    bool atStart = at(p.value(), p.start), atGoal = at(p.value(), p.goal);
    const int n = int(seconds / kDt + 0.5);
    for (int i = 0; i < n; ++i) {
      Step();
      const Vec3 v = p.value();
      const bool s = at(v, p.start), g = at(v, p.goal);
      const double t = now - begin;
      if (atStart && !s) tr.leaveStart.push_back(t);
      if (!atStart && s) tr.arriveStart.push_back(t);
      if (!atGoal && g) tr.arriveGoal.push_back(t);
      if (atGoal && !g) tr.leaveGoal.push_back(t);
      atStart = s;
      atGoal = g;
    }
    return tr;
  }

  static bool Near(Vec3 a, Vec3 b) { return glm::distance(a, b) < kEps; }
};

}  // namespace movers_test
