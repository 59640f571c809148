// A humanoid pose: one local rotation per bone plus an offset of the hips,
// the unit the animator computes, blends and writes to a rig.
#pragma once

#include <array>

#include "engine/anim/HumanoidBones.h"
#include "engine/math/Math.h"

namespace engine {

struct Pose {
  /// Per bone, relative to the bone's rest rotation (identity = rest).
  std::array<Quat, kBoneCount> rotations;
  /// Added to the hips' rest position, in the model root's space (metres).
  Vec3 rootOffset{0.0f};

  Pose() { rotations.fill(Identity()); }

  const Quat& operator[](Bone b) const { return rotations[size_t(b)]; }
  Quat& operator[](Bone b) { return rotations[size_t(b)]; }
  /// Sets a bone from Euler degrees (the engine's Z, X, Y order).
  void Set(Bone b, const Vec3& eulerDegrees) { rotations[size_t(b)] = Euler(eulerDegrees); }
  void Set(Bone b, float x, float y, float z) { Set(b, Vec3(x, y, z)); }
};

/// Rotations slerped (shortest way) and the root offset lerped; t = 0 gives a.
Pose Blend(const Pose& a, const Pose& b, float t);

/// Angle in degrees between two rotations (0..180).
float AngleBetween(const Quat& a, const Quat& b);

/// Largest per-bone angle between two poses, in degrees.
float MaxBoneAngle(const Pose& a, const Pose& b);

}  // namespace engine
