// Shared helpers of the rotator tests: angle comparisons and the rotator world.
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

using ::Trace;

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
    auto at = [](float a, float b) { return std::fabs(AngleDiff(a, b)) < 1e-3f; };
    return Watch(
        seconds, [&] { return at(angle(), start); }, [&] { return at(angle(), goal); });
  }
};

}  // namespace rotators_test
