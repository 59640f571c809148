// Shared helpers of the rotator tests: a world stepped in millisecond frames,
// angle comparisons, and a trace of when a watched angle leaves and reaches
// its two ends.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "MillisecondWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/TestWorld.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace rotators_test {

using engine::Vec3;

/// a - b folded into (-180, 180].
inline float AngleDiff(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

/// Degrees between two orientations.
inline float AngleBetween(const engine::Quat& a, const engine::Quat& b) {
  const float dot = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(dot));
}

/// Times, in seconds since recording began, at which an angle left or
/// reached the start or the goal of its swing.
struct Trace {
  std::vector<double> leaveStart, arriveStart, arriveGoal, leaveGoal;
};

struct RotatorsWorld : MillisecondWorld {
  // Delayed calls and tweens each begin on the frame after they are made,
  // so a chain of phases may run a few frames late.
  static constexpr double kTol = 0.006;

  static engine::GameObject* Obj(const std::string& name, Vec3 euler = Vec3(0.0f), Vec3 pos = Vec3(0.0f),
                                 engine::GameObject* parent = nullptr) {
    engine::GameObject* g = engine::GameObject::Create(name, parent);
    g->transform()->position(pos);
    g->transform()->eulerAngles(euler);
    return g;
  }

  /// Runs `seconds`, noting the frames at which `angle()` left or reached
  /// `start` or `goal` (degrees, compared modulo 360).
  Trace Record(const std::function<float()>& angle, float start, float goal, double seconds) {
    Trace tr;
    const double begin = now;
    auto at = [](float a, float b) { return std::fabs(AngleDiff(a, b)) < 1e-3f; };
    bool atStart = at(angle(), start), atGoal = at(angle(), goal);
    const int n = int(seconds / kDt + 0.5);
    for (int i = 0; i < n; ++i) {
      Step();
      const float v = angle();
      const bool s = at(v, start), g = at(v, goal);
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
};

}  // namespace rotators_test
