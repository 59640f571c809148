// Ragdoll: bodies, colliders and joints for the humanoid rig (HumanoidBones.h)
// below an object, and the switch between animated and limp.
//
// Build() finds the eleven bones by name below the rig root and gives each a
// Rigidbody, a collider (boxes for hips and spine, a sphere for the head,
// capsules for the limbs) and, except the hips, a joint to its parent bone
// (hinges at elbows and knees, cone-twist joints elsewhere). Build it in the
// rest pose: joint frames and the recorded rest pose are taken then.
//
// Kinematic (the default after Build): the bodies follow the bones and stay
// out of the world, so a running racer costs nothing for its limbs. Dynamic:
// they join the world, fall, and write the bones' transforms, so with the
// animator off the ragdoll moves the bones. Any other collider placed below a
// bone belongs to that bone's body and leaves and joins the world with it;
// put probes that must always meet the course above the Hips.
#pragma once

#include <array>
#include <vector>

#include "engine/anim/HumanoidBones.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Rigidbody;
class Transform;

class Ragdoll final : public Component {
 public:
  Ragdoll() = default;
  Ragdoll(const Ragdoll&) = default;

  /// Total mass shared out over the bones, kilograms.
  float totalMass() const { return totalMass_; }
  void totalMass(float kg) { totalMass_ = kg; }

  /// Builds on the rig below `rigRoot` (null: this object). Returns false,
  /// and logs the missing bone, if a bone is not found. A second call
  /// rebuilds nothing and returns true.
  bool Build(Transform* rigRoot = nullptr);
  bool built() const { return built_; }

  /// The bodies in Bone order (Hips first).
  const std::vector<Ref<Rigidbody>>& bodies() const { return bodies_; }
  Rigidbody* body(Bone b) const;
  Transform* bone(Bone b) const;

  /// Kinematic and out of the world, or dynamic and in it, for every body.
  void SetKinematic(bool kinematic);
  bool isKinematic() const { return kinematic_; }

  /// Remembers each bone's local position and rotation (Build does it once).
  void RecordRestPose();
  /// Puts the bones back in the recorded pose and stops every body.
  void RestoreRestPose();

  void VisitRefs(RefVisitor& v) override {
    v(bodies_);
    v(bones_);
  }

 private:
  float totalMass_ = 20.0f;
  bool built_ = false;
  bool kinematic_ = true;
  std::vector<Ref<Rigidbody>> bodies_;
  std::vector<Ref<Transform>> bones_;
  std::vector<Vec3> restPositions_;
  std::vector<Quat> restRotations_;
};

}  // namespace engine
