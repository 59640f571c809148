// Ragdoll: builds the humanoid's bodies, colliders and joints, and switches
// them between following the animation and falling limp.
#include "engine/physics/Ragdoll.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Finds the humanoid's bones by name, gives them bodies, colliders and joints, and later flips
// those bodies between kinematic and dynamic. Build fills two parallel lists, bodies and bones,
// and the rest of the code works from them, so before Build the loops have nothing to do and the
// lookups return null. The lists are indexed by Bone value but filled in kBones order, so the two
// orders must agree. Build ends by recording the local pose that RestoreRestPose later puts back.
struct BoneBuild {
  float massShare;
  // Cone-twist limits in degrees (unused for hinges).
  float lowTwist, highTwist, swing1, swing2;
  bool hinge;
  float hingeMin, hingeMax;
};

// Shares add up to 1. Elbows and knees bend one way only.
constexpr std::array<BoneBuild, kBoneCount> kBuild = {{
    {0.20f, 0, 0, 0, 0, false, 0, 0},       // Hips
    {0.20f, -20, 20, 25, 25, false, 0, 0},  // Spine
    {0.08f, -40, 40, 30, 30, false, 0, 0},  // Head
    {0.05f, -40, 40, 80, 80, false, 0, 0},  // UpperArm.L
    {0.04f, 0, 0, 0, 0, true, -140, 0},     // LowerArm.L
    {0.05f, -40, 40, 80, 80, false, 0, 0},  // UpperArm.R
    {0.04f, 0, 0, 0, 0, true, -140, 0},     // LowerArm.R
    {0.10f, -20, 20, 70, 30, false, 0, 0},  // UpperLeg.L
    {0.07f, 0, 0, 0, 0, true, 0, 130},      // LowerLeg.L
    {0.10f, -20, 20, 70, 30, false, 0, 0},  // UpperLeg.R
    {0.07f, 0, 0, 0, 0, true, 0, 130},      // LowerLeg.R
}};

// Depth-first search that tests the object itself before its children; with duplicate names the
// first one met on the way down wins.
Transform* FindByName(Transform* t, std::string_view name) {
  if (t->gameObject()->name() == name) return t;
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* f = FindByName(t->GetChild(i), name)) return f;
  return nullptr;
}

}  // namespace

bool Ragdoll::Build(Transform* rigRoot) {
  // A later call returns before it looks at rigRoot, so passing another rig has no effect.
  if (built_) return true;
  Transform* root = rigRoot ? rigRoot : transform();
  std::array<Transform*, kBoneCount> bones{};
  // Resolves the whole rig before adding a component, so a missing bone leaves the objects
  // untouched and Build can be tried again.
  for (const BoneInfo& info : kBones) {
    bones[size_t(info.bone)] = FindByName(root, info.name);
    if (!bones[size_t(info.bone)]) {
      Log::Error("Ragdoll {}: bone {} not found below {}", gameObject()->name(), info.name, root->gameObject()->name());
      return false;
    }
  }
  bodies_.clear();
  bones_.clear();
  for (const BoneInfo& info : kBones) {
    const size_t i = size_t(info.bone);
    GameObject* go = bones[i]->gameObject();
    Rigidbody* rb = go->GetComponent<Rigidbody>();
    // With the default 20 kg, the hips' share of 0.20 gives 4 kg and a lower arm's 0.04 gives 0.8
    // kg.
    const float mass = totalMass_ * kBuild[i].massShare;
    // A body already on the bone is reused with the mass and flags it has.
    if (!rb) {
      rb = go->AddComponentWith<Rigidbody>([&](Rigidbody& r) {
        r.isKinematic(true);
        r.detectCollisions(false);
        r.mass(mass);
      });
    }
    // Bodies hang down their parent's -y from the bone's origin, which is the joint.
    switch (info.bone) {
      case Bone::Hips:
        go->AddComponentWith<BoxCollider>(
            [&](BoxCollider& c) { c.size(Vec3(2.0f * info.radius, info.length, 0.22f)); });
        break;
      case Bone::Spine:
        go->AddComponentWith<BoxCollider>([&](BoxCollider& c) {
          // Raised by half its length, so the box spans from the joint up to the full length along
          // +y.
          c.center(Vec3(0.0f, info.length * 0.5f, 0.0f));
          c.size(Vec3(2.0f * info.radius, info.length, 0.22f));
        });
        break;
      case Bone::Head:
        go->AddComponentWith<SphereCollider>([&](SphereCollider& c) {
          c.center(Vec3(0.0f, info.length * 0.5f, 0.0f));
          c.radius(info.radius);
        });
        break;
      default:
        go->AddComponentWith<CapsuleCollider>([&](CapsuleCollider& c) {
          // Limbs extend the other way: a length of 0.3 puts the centre at y = -0.15.
          c.center(Vec3(0.0f, -info.length * 0.5f, 0.0f));
          c.radius(info.radius);
          c.height(info.length);
          c.direction(1);
        });
        break;
    }
    bodies_.emplace_back(rb);
    bones_.emplace_back(bones[i]);
  }
  // Joints once every body exists, each to its parent bone.
  for (const BoneInfo& info : kBones) {
    // The hips are the root of the joint tree and hang from nothing.
    if (info.bone == Bone::Hips) continue;
    const size_t i = size_t(info.bone);
    GameObject* go = bones[i]->gameObject();
    Rigidbody* parent = bodies_[size_t(info.parent)].get();
    const BoneBuild& bb = kBuild[i];
    if (bb.hinge) {
      go->AddComponentWith<HingeJoint>([&](HingeJoint& j) {
        j.connectedBody(parent);
        j.axis(Vec3(1.0f, 0.0f, 0.0f));
        j.useLimits(true);
        // Elbows and knees share the x axis, so the sign of the range decides which way they fold:
        // -140 to 0 for elbows, 0 to 130 for knees.
        j.limits(bb.hingeMin, bb.hingeMax);
      });
    } else {
      // The twist axis runs along the bone, away from its joint: up for spine and head, down for
      // the limbs.
      const bool upright = info.bone == Bone::Spine || info.bone == Bone::Head;
      go->AddComponentWith<CharacterJoint>([&](CharacterJoint& j) {
        j.connectedBody(parent);
        j.axis(upright ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(0.0f, -1.0f, 0.0f));
        j.swingAxis(Vec3(1.0f, 0.0f, 0.0f));
        j.lowTwistLimit(bb.lowTwist);
        j.highTwistLimit(bb.highTwist);
        j.swing1Limit(bb.swing1);
        j.swing2Limit(bb.swing2);
      });
    }
  }
  built_ = true;
  kinematic_ = true;
  RecordRestPose();
  return true;
}

Rigidbody* Ragdoll::body(Bone b) const {
  const size_t i = size_t(b);
  return i < bodies_.size() ? bodies_[i].get() : nullptr;
}

Transform* Ragdoll::bone(Bone b) const {
  const size_t i = size_t(b);
  return i < bones_.size() ? bones_[i].get() : nullptr;
}

void Ragdoll::SetKinematic(bool kinematic) {
  kinematic_ = kinematic;
  for (auto& r : bodies_) {
    Rigidbody* rb = r.get();
    if (!rb) continue;
    // Both branches pass through kinematic with detection on. Swapping the calls in either one
    // would leave the body briefly dynamic without collisions.
    if (kinematic) {
      rb->isKinematic(true);
      rb->detectCollisions(false);
    } else {
      rb->detectCollisions(true);
      rb->isKinematic(false);
    }
  }
}

void Ragdoll::RecordRestPose() {
  restPositions_.clear();
  restRotations_.clear();
  for (auto& t : bones_) {
    // A bone that is gone still gets a placeholder, which keeps the indices in step with bones_.
    restPositions_.push_back(t ? t->localPosition() : Vec3(0.0f));
    restRotations_.push_back(t ? t->localRotation() : Identity());
  }
}

void Ragdoll::RestoreRestPose() {
  for (size_t i = 0; i < bones_.size() && i < restPositions_.size(); ++i) {
    Transform* t = bones_[i].get();
    if (!t) continue;
    // Local values restore the shape of the rig relative to the hips' parent, wherever that has
    // moved to.
    t->localPosition(restPositions_[i]);
    t->localRotation(restRotations_[i]);
  }
  for (auto& r : bodies_) {
    if (Rigidbody* rb = r.get()) {
      // These setters ignore a kinematic body, so the stop matters only while the ragdoll is limp.
      rb->velocity(Vec3(0.0f));
      rb->angularVelocity(Vec3(0.0f));
    }
  }
}

}  // namespace engine
