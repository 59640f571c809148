#include "content/Bonus.h"

#include "common/PoolManager.h"
#include "content/Palette.h"
#include "engine/assets/Templates.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameDefine.h"
#include "racers/FootstepSurface.h"
#include "racers/PlayerController.h"
#include "world/CameraController.h"
#include "world/CameraInfo.h"

using namespace engine;

namespace content {

namespace {
// Effects alive at once on the densest shipped coin rows.
constexpr int kCoinEffectCopies = 4;
}  // namespace

void RegisterBonusTemplates() {
  Templates::Register("Coin", [] {
    auto g = GameObject::CreateDetached("Coin");
    g->layer(int(LayerInGame::Coins));
    auto* c = g->AddComponent<SphereCollider>();
    c->isTrigger(true);
    c->radius(0.6f);
    GameObject* look = GameObject::Create("Look", g.get());
    look->transform()->localEulerAngles(Vec3(90.0f, 0.0f, 0.0f));
    auto* r = look->AddComponent<MeshRenderer>();
    r->mesh(MeshFactory::Cylinder(0.45f, 0.1f, 16));
    r->material(Material::Create(ShaderKind::Lit, Vec4(1.0f, 0.8f, 0.15f, 1.0f), "Coin"));
    // A dark rim round a pale raised face: a coin reads by its brightness
    // pattern and its shape, not only by being gold.
    auto part = [look](const char* name, std::shared_ptr<Mesh> mesh, Vec4 colour) {
      GameObject* p = GameObject::Create(name, look);
      auto* pr = p->AddComponent<MeshRenderer>();
      pr->mesh(std::move(mesh));
      pr->material(Material::Create(ShaderKind::Lit, colour, name));
    };
    part("CoinRim", MeshFactory::Torus(0.45f, 0.06f, 16, 6), Vec4(0.62f, 0.34f, 0.04f, 1.0f));
    part("CoinFace", MeshFactory::Cylinder(0.27f, 0.13f, 12), Vec4(1.0f, 0.95f, 0.62f, 1.0f));
    return g;
  });
  Templates::Register("CoinEffect", [] {
    auto g = GameObject::CreateDetached("CoinEffect");
    g->AddComponentWith<ParticleSystem>([](ParticleSystem& p) {
      ParticleSettings& s = p.settings();
      s.emissionRate = 0.0f;
      s.burstOnPlay = 16;
      s.lifetime = 0.6f;
      s.startSpeed = 3.0f;
      s.startSize = 0.3f;
      s.endSize = 0.08f;
      s.startColor = palette::kAccent;
      s.spreadAngle = 180.0f;
      s.maxParticles = 24;
      s.playOnAwake = false;
    });
    return g;
  });
}

CameraController* BuildCameraRig(PlayerController* player, GameObject* winPreset) {
  GameObject* rig = GameObject::Create("CameraRig");
  // Framed like the normal preset: from above and behind, the racer held a little low.
  CameraPreset normal;
  CameraInfo::Preset(StateCamera::normal, normal);
  rig->transform()->eulerAngles(normal.offset);
  GameObject* vcamObject = GameObject::Create("VirtualCamera", rig);
  auto* vcam = vcamObject->AddComponentWith<VirtualCamera>([&](VirtualCamera& v) {
    v.follow(player ? player->transform() : nullptr);
    v.cameraDistance(normal.distance);
    v.screenX(0.5f);
    v.screenY(0.6f);
    v.fieldOfView(CameraInfo::kFieldOfView);
    v.damping(Vec3(0.1f, 0.2f, 0.2f));
  });
  auto* controller = rig->AddComponentWith<CameraController>([&](CameraController& c) {
    c.cam = vcam;
    c.cameraIf = winPreset ? winPreset->GetComponent<CameraInfo>() : nullptr;
  });
  if (player) player->cameraFollow = controller;
  return controller;
}

// Sources and the footstep component are added where missing, so those already on the racer are
// kept; the clips and the coin effect are assigned on every call.
void SetUpPlayerSounds(PlayerController* player) {
  if (!player) return;
  GameObject* root = player->gameObject();
  if (!player->audioSource) {
    auto* main = root->GetComponent<AudioSource>();
    if (!main) main = root->AddComponentWith<AudioSource>([](AudioSource& a) { a.playOnAwake(false); });
    player->audioSource = main;
  }
  if (!player->audioEfx) {
    // A second source on a child object keeps its 0.8 volume apart from the main source.
    GameObject* efx = GameObject::Create("AudioEfx", root);
    player->audioEfx = efx->AddComponentWith<AudioSource>([](AudioSource& a) {
      a.playOnAwake(false);
      a.volume(0.8f);
    });
  }
  player->runClip = AudioLibrary::Get("footstep");
  player->hitClip = AudioLibrary::Get("hit");
  player->winClip = AudioLibrary::Get("win");
  player->lossClip = AudioLibrary::Get("loss");
  player->coinClip = AudioLibrary::Get("coin");
  // The running loop follows the ground: road, planks, plate, water.
  if (!root->GetComponent<FootstepSurface>())
    root->AddComponentWith<FootstepSurface>([&](FootstepSurface& f) { f.player = player; });
  player->parCoins = Templates::Find("CoinEffect");
  // An effect lives a second and coins lie closer than that: the copies are
  // made now, not at the first coins of the run.
  GameCommon::PoolManager::CreatePool(player->parCoins.get(), kCoinEffectCopies);
}

}  // namespace content
