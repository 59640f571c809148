// The racer's look: a friendly figure of capsules and spheres (a big round
// head, torso, limbs) hung on the bones of a humanoid rig, so it moves with
// the animator and the ragdoll. Parts are children of the bones named
// "Look.<part>". Each colour has one material shared by its parts, so
// recolouring a skin is one SetColor on the returned material.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
}  // namespace engine

namespace content {

struct HumanoidLookOptions {
  engine::Vec4 skinColor{1.0f, 0.82f, 0.66f, 1.0f};   // head and hands
  engine::Vec4 darkColor{0.12f, 0.12f, 0.15f, 1.0f};  // eyes and shoes
  float headRadius = 0.27f;                           // metres
  /// Materials to use instead of new ones (to share skin and dark between racers).
  std::shared_ptr<engine::Material> skinMaterial;
  std::shared_ptr<engine::Material> darkMaterial;
};

struct HumanoidLook {
  std::shared_ptr<engine::Material> body;  // torso, hips, arms and legs
  std::shared_ptr<engine::Material> skin;
  std::shared_ptr<engine::Material> dark;
  std::vector<engine::MeshRenderer*> parts;
  /// Rig bones that were not found under the root (their parts are missing).
  int missingBones = 0;
};

/// Builds the look under the bones found below `rigRoot` by their rig names.
HumanoidLook BuildHumanoidLook(engine::GameObject* rigRoot, const engine::Vec4& bodyColor,
                               const HumanoidLookOptions& options = {});

}  // namespace content
