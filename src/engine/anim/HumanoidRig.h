// HumanoidRig: the bones of one model, by name, with their rest placement.
//
// It sits on the model's root. The animator writes poses through it and the
// ragdoll builder finds its limbs through it; both address bones by the Bone
// enumeration of HumanoidBones.h. A copy made by Instantiate points at the
// copy's own bones.
#pragma once

#include <array>

#include "engine/anim/HumanoidBones.h"
#include "engine/anim/Pose.h"
#include "engine/core/GameObject.h"

namespace engine {

class HumanoidRig final : public Component {
 public:
  HumanoidRig() = default;
  HumanoidRig(const HumanoidRig&) = default;

  /// The bone's transform, or null if it is missing or destroyed.
  Transform* bone(Bone b) const { return bones_[size_t(b)].get(); }
  /// Every bone is present.
  bool complete() const;

  /// Local placement recorded when the bone was bound (the rig's rest pose).
  const Vec3& restPosition(Bone b) const { return restPosition_[size_t(b)]; }
  const Quat& restRotation(Bone b) const { return restRotation_[size_t(b)]; }

  /// Binds a bone and records its current local placement as its rest.
  void Bind(Bone b, Transform* t);

  /// Writes a pose: each bone's local rotation = rest * pose rotation, each
  /// bone's local position = rest (the hips add the pose's root offset).
  void Apply(const Pose& pose) const;
  /// Reads the bones back as a pose relative to the rest placement.
  Pose Capture() const;
  void ResetToRest() const { Apply(Pose()); }

  void VisitRefs(RefVisitor& v) override;

 private:
  std::array<Ref<Transform>, kBoneCount> bones_;
  std::array<Vec3, kBoneCount> restPosition_{};
  std::array<Quat, kBoneCount> restRotation_ = [] {
    std::array<Quat, kBoneCount> r;
    r.fill(Identity());
    return r;
  }();
};

/// Creates the bone objects under `modelRoot` (names, parents and rest
/// offsets of kBones) and a HumanoidRig on `modelRoot` bound to them. A root
/// that already has a rig gets no second one: that rig is returned.
HumanoidRig* BuildHumanoidRig(GameObject* modelRoot);

/// The rig of a model built elsewhere: the HumanoidRig on `modelRoot` if it
/// has one, otherwise a new one bound to the bones found by name below it
/// (inactive objects included). Logs one error naming the missing bones and
/// returns null if any is missing.
HumanoidRig* FindHumanoidRig(GameObject* modelRoot);

}  // namespace engine
