// The humanoid rig shared by the animator (poses), the ragdoll builder
// (bodies and joints) and the renderer (the racer's look).
//
// A rig is a tree of GameObjects under the model's root, named as below.
// Local offsets are in metres for a racer about 1.8 units tall standing on
// y = 0 of the root; +z is forward, +x is the racer's right.
#pragma once

#include <array>
#include <string_view>

#include "engine/math/Math.h"

namespace engine {

enum class Bone : int {
  Hips,
  Spine,
  Head,
  UpperArmL,
  LowerArmL,
  UpperArmR,
  LowerArmR,
  UpperLegL,
  LowerLegL,
  UpperLegR,
  LowerLegR,
  Count
};

inline constexpr int kBoneCount = int(Bone::Count);

struct BoneInfo {
  Bone bone;
  std::string_view name;
  Bone parent;       // Hips' parent is the rig root (itself here)
  Vec3 localOffset;  // rest position relative to the parent bone
  float length;      // along the limb, for colliders and drawing
  float radius;
};

/// Rest pose: arms hang down, legs straight. Limbs point down their parent's -y.
inline constexpr std::array<BoneInfo, kBoneCount> kBones = {{
    {Bone::Hips, "Hips", Bone::Hips, {0.0f, 0.95f, 0.0f}, 0.20f, 0.16f},
    {Bone::Spine, "Spine", Bone::Hips, {0.0f, 0.10f, 0.0f}, 0.45f, 0.17f},
    {Bone::Head, "Head", Bone::Spine, {0.0f, 0.55f, 0.0f}, 0.30f, 0.15f},
    {Bone::UpperArmL, "UpperArm.L", Bone::Spine, {-0.24f, 0.42f, 0.0f}, 0.30f, 0.06f},
    {Bone::LowerArmL, "LowerArm.L", Bone::UpperArmL, {0.0f, -0.30f, 0.0f}, 0.28f, 0.05f},
    {Bone::UpperArmR, "UpperArm.R", Bone::Spine, {0.24f, 0.42f, 0.0f}, 0.30f, 0.06f},
    {Bone::LowerArmR, "LowerArm.R", Bone::UpperArmR, {0.0f, -0.30f, 0.0f}, 0.28f, 0.05f},
    {Bone::UpperLegL, "UpperLeg.L", Bone::Hips, {-0.11f, -0.05f, 0.0f}, 0.42f, 0.08f},
    {Bone::LowerLegL, "LowerLeg.L", Bone::UpperLegL, {0.0f, -0.42f, 0.0f}, 0.42f, 0.07f},
    {Bone::UpperLegR, "UpperLeg.R", Bone::Hips, {0.11f, -0.05f, 0.0f}, 0.42f, 0.08f},
    {Bone::LowerLegR, "LowerLeg.R", Bone::UpperLegR, {0.0f, -0.42f, 0.0f}, 0.42f, 0.07f},
}};

inline constexpr const BoneInfo& InfoOf(Bone b) { return kBones[size_t(b)]; }

}  // namespace engine
