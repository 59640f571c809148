// The racer templates. Root: the racer's controller, its path follower and
// its body (rotations and height frozen while the road carries it), with a
// small solid probe at the feet for landing off the road. First child: the
// model holder; its first child the model, carrying the look's relay and
// the trigger capsule that meets the course; the model's first child the
// animated rig with the ragdoll's bodies and joints below it. The player's
// racer also carries the fade probe (last child).
#include "content/Course.h"
#include "content/HumanoidLook.h"
#include "content/RacerAnimations.h"
#include "content/RacerLooks.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"
#include "game/GameDefine.h"
#include "racers/CharacterCollider.h"
#include "racers/EnemyController.h"
#include "racers/FadeProbe.h"
#include "racers/PlayerController.h"
#include "racers/SkinModel.h"

using namespace engine;

namespace content {

namespace {

void SetLayerBelow(GameObject* g, int layer) {
  g->layer(layer);
  for (int i = 0; i < g->transform()->childCount(); ++i)
    SetLayerBelow(g->transform()->GetChild(i)->gameObject(), layer);
}

template <class C>
std::unique_ptr<GameObject> Racer(const std::string& name, LayerInGame layer) {
  auto root = GameObject::CreateDetached(name);
  GameObject* holder = GameObject::Create("ModelHolder", root.get());
  // The default look; the racer dresses itself from the catalogue at creation.
  GameObject* skin = GameObject::Create("Model", holder);
  BuildBodyModel(skin);
  SetLayerBelow(root.get(), int(layer));
  if (auto* relay = skin->GetComponent<CharacterCollider>()) relay->controller = root.get();

  GameObject* ground = GameObject::Create("Ground", root.get());
  ground->layer(int(LayerInGame::PlayerOnGround));
  auto* probe = ground->AddComponent<SphereCollider>();
  probe->radius(0.25f);
  probe->center(Vec3(0.0f, 0.3f, 0.0f));

  auto* follower = root->AddComponent<SplineFollower>();
  follower->follow(true);
  auto* body = root->AddComponent<Rigidbody>();
  body->mass(60.0f);
  body->constraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
  root->AddComponent<C>();
  return root;
}

/// The player's fade probe (only the player's view matters): a child of the
/// racer on PlayerCheckFade, a trigger box with a kinematic body of its own.
void AddFadeProbe(GameObject* racer) {
  GameObject* probe = GameObject::Create("CheckFade", racer);
  probe->layer(int(LayerInGame::PlayerCheckFade));
  auto* box = probe->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(Vec3(0.6f, 0.6f, 1.0f));
  probe->AddComponentWith<Rigidbody>([](Rigidbody& b) { b.isKinematic(true); });
  probe->AddComponent<FadeProbe>();
}

}  // namespace

void RegisterRacerTemplates() {
  RegisterRacerLooks();
  Templates::Register("RacerPlayer", [] {
    auto racer = Racer<PlayerController>("Player", LayerInGame::Player);
    AddFadeProbe(racer.get());
    return racer;
  });
  Templates::Register("RacerEnemy", [] { return Racer<EnemyController>("Enemy", LayerInGame::Enemy); });
}

}  // namespace content
