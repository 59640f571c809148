/*
 * Builds display copies of racer bodies and hats for pictures. SpawnBody makes the figure, from
 * its template or from a plain rig, and then resets its transform, disables its physics, paints it
 * and moves it to the offscreen layer. HatMount finds or creates the place on that body where
 * SpawnHat hangs a hat, which gets the same treatment except for the paint. The copies belong to
 * the caller, as nothing here keeps track of them.
 */
#include "shop/ShopLooks.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/RacerAnimations.h"
#include "engine/assets/Templates.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/HumanoidLook.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"

using namespace engine;

namespace ShopLooks {

namespace {

// Searches depth first, starting with `g` itself, and returns the first match in child order.
GameObject* Find(GameObject* g, const std::string& name) {
  if (g->name() == name) return g;
  for (int i = 0; i < g->transform()->childCount(); ++i)
    if (GameObject* f = Find(g->transform()->GetChild(i)->gameObject(), name)) return f;
  return nullptr;
}

template <class T>
void DisableAll(GameObject* g) {
  std::vector<T*> list;
  g->GetComponentsInChildren<T>(list, true);
  for (T* c : list) c->enabled(false);
}

// A picture needs no physics: a copy of a racer's model would otherwise
// bring its trigger capsule and ragdoll into the world.
void StripPhysics(GameObject* g) {
  // The components are disabled, not removed, so code that looks them up on the copy still finds
  // them.
  DisableAll<Collider>(g);
  DisableAll<Rigidbody>(g);
  DisableAll<Ragdoll>(g);
  DisableAll<Joint>(g);
}

void Paint(GameObject* body, const SkinInfo& skin) {
  std::vector<MeshRenderer*> renderers;
  body->GetComponentsInChildren<MeshRenderer>(renderers, true);
  // A new material for this copy, so the colour does not spread to other bodies using the
  // template's one. Only renderers whose material is named "Body" take it; the others keep theirs.
  // The new one bears the same name, so a body can be painted again.
  std::shared_ptr<Material> paint = Material::Create(ShaderKind::Lit, RacerLook::SkinColor(skin), "Body");
  for (MeshRenderer* r : renderers)
    if (r->material() && r->material()->name() == "Body") r->material(paint);
}

}  // namespace

GameObject* SpawnBody(const SkinInfo& skin, GameObject* parent) {
  GameObject* body = nullptr;
  if (GameObject* model = skin.model.empty() ? nullptr : Templates::Find(skin.model)) {
    body = Instantiate(model, parent);
  } else {
    // No template of that name: the plain figure every racer is built on.
    body = GameObject::Create("ShopBody", parent);
    GameObject* rig = GameObject::Create("Rig", body);
    BuildHumanoidRig(rig);
    BuildHumanoidLook(rig, Vec4(1.0f));
    // The animator sits on the rig below the body, which is why AnimatorOf searches the children
    // too.
    rig->AddComponent<Animator>()->controller(MakeRacerAnimatorController());
  }
  if (!body) return nullptr;
  body->transform()->localPosition(Vec3(0.0f));
  body->transform()->localRotation(Identity());
  body->transform()->localScale(Vec3(1.0f));
  StripPhysics(body);
  Paint(body, skin);
  ToOffscreenLayer(body);
  return body;
}

// The model's own mount comes first, then a "HatMount" below the head, and only then is one
// created. The created mount is found by name on the next call, so repeated calls do not pile up
// mounts.
Transform* HatMount(GameObject* body) {
  if (!body) return nullptr;
  auto* model = body->GetComponent<SkinModel>();
  if (model && model->tranHat) return model->tranHat.get();
  GameObject* head = Find(body, "Head");
  if (!head) return nullptr;
  if (GameObject* mount = Find(head, "HatMount")) return mount->transform();
  GameObject* mount = GameObject::Create("HatMount", head);
  mount->transform()->localPosition(Vec3(0.0f, 0.5f, 0.0f));
  // The body was moved to the offscreen layer before this object existed, so its layer is set
  // here.
  mount->layer(Renderer::kOffscreenLayer);
  return mount->transform();
}

GameObject* SpawnHat(const std::string& deco, Transform* mount) {
  GameObject* hat = deco.empty() ? nullptr : Templates::Find(deco);
  if (!hat || !mount) return nullptr;
  GameObject* g = Instantiate(hat, mount->gameObject());
  if (!g) return nullptr;
  g->transform()->localPosition(Vec3(0.0f));
  g->transform()->localRotation(Identity());
  g->transform()->localScale(Vec3(1.0f));
  StripPhysics(g);
  ToOffscreenLayer(g);
  return g;
}

Animator* AnimatorOf(GameObject* body) {
  if (!body) return nullptr;
  std::vector<Animator*> list;
  body->GetComponentsInChildren<Animator>(list, true);
  return list.empty() ? nullptr : list.front();
}

// Reaches only the children present at the time of the call; whatever is attached later needs a
// call of its own.
void ToOffscreenLayer(GameObject* g) {
  g->layer(Renderer::kOffscreenLayer);
  for (int i = 0; i < g->transform()->childCount(); ++i) ToOffscreenLayer(g->transform()->GetChild(i)->gameObject());
}

}  // namespace ShopLooks
