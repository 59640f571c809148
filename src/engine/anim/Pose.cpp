// Pose blending and comparison.
#include "engine/anim/Pose.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Mixes two poses bone by bone and measures how far apart they are by their widest single-bone
// angle.
Pose Blend(const Pose& a, const Pose& b, float t) {
  t = Clamp01(t);
  Pose out;
  for (size_t i = 0; i < a.rotations.size(); ++i) out.rotations[i] = glm::slerp(a.rotations[i], b.rotations[i], t);
  out.rootOffset = a.rootOffset + (b.rootOffset - a.rootOffset) * t;
  return out;
}

float AngleBetween(const Quat& a, const Quat& b) {
  // abs makes q and -q, the same rotation, compare equal; min stops rounding from taking acos out
  // of range.
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return 2.0f * std::acos(d) * kRad2Deg;
}

float MaxBoneAngle(const Pose& a, const Pose& b) {
  float m = 0.0f;
  for (size_t i = 0; i < a.rotations.size(); ++i) m = std::max(m, AngleBetween(a.rotations[i], b.rotations[i]));
  return m;
}

}  // namespace engine
