// Model structure (what the racers rely on): the root "Model" carries the
// SkinModel, the trigger capsule and its relay; its first child "Rig" holds
// the humanoid rig, the animator and the ragdoll, with the look's parts on
// the bones; the hat mount sits on the head bone.
#include "content/RacerLooks.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/RacerAnimations.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/render/HumanoidLook.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "racers/CharacterCollider.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"

using namespace engine;

namespace content {

namespace {

GameObject* FindNamed(GameObject* g, std::string_view name) {
  if (g->name() == name) return g;
  for (auto& c : g->children())
    if (GameObject* f = FindNamed(c.get(), name)) return f;
  return nullptr;
}

/// The parts of a look that wear the skin's material.
using LookBuilder = std::function<std::vector<MeshRenderer*>(GameObject* rig)>;

void FillModel(GameObject* root, const LookBuilder& look, float hatHeight) {
  GameObject* rig = GameObject::Create("Rig", root);
  BuildHumanoidRig(rig);
  std::vector<MeshRenderer*> body = look(rig);
  auto* animator = rig->AddComponent<Animator>();
  static const std::shared_ptr<const AnimatorController> controller = MakeRacerAnimatorController();
  animator->controller(controller);
  rig->AddComponent<Ragdoll>()->Build(rig->transform());

  auto* capsule = root->AddComponent<CapsuleCollider>();
  capsule->isTrigger(true);
  capsule->radius(0.35f);
  capsule->height(1.8f);
  capsule->center(Vec3(0.0f, 0.9f, 0.0f));
  auto* relay = root->AddComponent<CharacterCollider>();

  GameObject* head = FindNamed(rig, "Head");
  GameObject* mount = GameObject::Create("HatMount", head ? head : rig);
  mount->transform()->localPosition(Vec3(0.0f, hatHeight, 0.0f));
  GameObject* anim = GameObject::Create("PosAnim", root);
  root->AddComponentWith<SkinModel>([&](SkinModel& m) {
    m.col = relay;
    m.tranHat = mount->transform();
    m.posAnim = anim->transform();
    for (MeshRenderer* r : body) m.bodyRenderers.emplace_back(r);
  });
}

std::unique_ptr<GameObject> BuildModel(const LookBuilder& look, float hatHeight) {
  auto root = GameObject::CreateDetached("Model");
  FillModel(root.get(), look, hatHeight);
  return root;
}

std::vector<MeshRenderer*> HumanoidBody(GameObject* rig) {
  HumanoidLook look = BuildHumanoidLook(rig, Vec4(0.2f, 0.55f, 1.0f, 1.0f));
  std::vector<MeshRenderer*> body;
  for (MeshRenderer* r : look.parts)
    if (r->material() == look.body) body.push_back(r);
  return body;
}

}  // namespace

void BuildBodyModel(GameObject* model) { FillModel(model, HumanoidBody, 0.5f); }

void RegisterRacerLooks() {
  Templates::Register(kBodyModel, [] { return BuildModel(HumanoidBody, 0.5f); });
}

}  // namespace content
