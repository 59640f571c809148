// Building, finding and posing a humanoid rig.
#include "engine/anim/HumanoidRig.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

// Keeps a humanoid model's bones together with the placement each had when bound, so poses can be
// written and read as changes from rest. Both the building and the finding function return a rig
// already on the root, and otherwise gather all the bones first, add the component and pass each
// bone to Bind. Apply and Capture then work from those stored rest values and skip bones that are
// gone.
bool HumanoidRig::complete() const {
  for (auto& b : bones_)
    if (!b) return false;
  return true;
}

void HumanoidRig::Bind(Bone b, Transform* t) {
  const size_t i = size_t(b);
  bones_[i] = t;
  // A null transform clears the bone but leaves its earlier rest values in place.
  if (t) {
    restPosition_[i] = t->localPosition();
    restRotation_[i] = t->localRotation();
  }
}

void HumanoidRig::Apply(const Pose& pose) const {
  for (size_t i = 0; i < bones_.size(); ++i) {
    Transform* t = bones_[i].get();
    if (!t) continue;
    // The pose turn is on the right, so it acts in the bone's own rest frame, and an identity turn
    // gives exactly the rest rotation.
    t->localRotation(restRotation_[i] * pose.rotations[i]);
    Vec3 p = restPosition_[i];
    if (i == size_t(Bone::Hips)) p += pose.rootOffset;
    t->localPosition(p);
  }
}

Pose HumanoidRig::Capture() const {
  Pose pose;
  for (size_t i = 0; i < bones_.size(); ++i) {
    Transform* t = bones_[i].get();
    if (!t) continue;
    // Undoes Apply: inverse(rest) * (rest * turn) = turn. A missing bone keeps the identity that
    // Pose starts with.
    pose.rotations[i] = glm::inverse(restRotation_[i]) * t->localRotation();
    if (i == size_t(Bone::Hips)) pose.rootOffset = t->localPosition() - restPosition_[i];
  }
  return pose;
}

void HumanoidRig::VisitRefs(RefVisitor& v) {
  Component::VisitRefs(v);
  for (auto& b : bones_) v(b);
}

HumanoidRig* BuildHumanoidRig(GameObject* modelRoot) {
  if (!modelRoot) {
    Log::Error("BuildHumanoidRig: the model root is none");
    return nullptr;
  }
  if (auto* existing = modelRoot->GetComponent<HumanoidRig>()) return existing;
  // kBones lists every parent before its children, so each parent exists
  // by the time its child is made.
  std::array<GameObject*, kBoneCount> made{};
  for (const BoneInfo& info : kBones) {
    GameObject* parent = info.bone == Bone::Hips ? modelRoot : made[size_t(info.parent)];
    GameObject* go = GameObject::Create(std::string(info.name), parent);
    go->layer(modelRoot->layer());
    go->transform()->localPosition(info.localOffset);
    made[size_t(info.bone)] = go;
  }
  auto* rig = modelRoot->AddComponent<HumanoidRig>();
  // Bind records the current placement as rest, so it has to follow the loop that sets the
  // offsets.
  for (const BoneInfo& info : kBones) rig->Bind(info.bone, made[size_t(info.bone)]->transform());
  return rig;
}

namespace {

// Depth-first search below t, not testing t itself; of several objects with one name, the first in
// child order wins.
Transform* FindByName(Transform* t, std::string_view name) {
  for (int i = 0; i < t->childCount(); ++i) {
    Transform* c = t->GetChild(i);
    if (c->gameObject()->name() == name) return c;
    if (Transform* deeper = FindByName(c, name)) return deeper;
  }
  return nullptr;
}

}  // namespace

HumanoidRig* FindHumanoidRig(GameObject* modelRoot) {
  if (!modelRoot) {
    Log::Error("FindHumanoidRig: the model root is none");
    return nullptr;
  }
  if (auto* existing = modelRoot->GetComponent<HumanoidRig>()) return existing;
  std::array<Transform*, kBoneCount> found{};
  std::string missing;
  for (const BoneInfo& info : kBones) {
    found[size_t(info.bone)] = FindByName(modelRoot->transform(), info.name);
    if (!found[size_t(info.bone)]) {
      if (!missing.empty()) missing += ", ";
      missing += info.name;
    }
  }
  // The component is added only after this check, so a failed search leaves the model unchanged.
  if (!missing.empty()) {
    Log::Error("FindHumanoidRig: {} has no bone named {}", modelRoot->name(), missing);
    return nullptr;
  }
  auto* rig = modelRoot->AddComponent<HumanoidRig>();
  for (const BoneInfo& info : kBones) rig->Bind(info.bone, found[size_t(info.bone)]);
  return rig;
}

}  // namespace engine
