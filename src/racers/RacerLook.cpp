#include "racers/RacerLook.h"

#include <array>
#include <cctype>
#include <functional>
#include <vector>

#include "common/PoolManager.h"
#include "engine/assets/Templates.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"
#include "racers/CharacterController.h"
#include "racers/SkinModel.h"

using namespace engine;

namespace RacerLook {

namespace {

constexpr std::array<Vec4, 12> kSkinPalette = {{
    {0.20f, 0.55f, 1.00f, 1.0f}, {1.00f, 0.55f, 0.15f, 1.0f}, {0.75f, 0.35f, 0.90f, 1.0f}, {0.25f, 0.80f, 0.40f, 1.0f},
    {0.95f, 0.30f, 0.35f, 1.0f}, {1.00f, 0.85f, 0.20f, 1.0f}, {0.20f, 0.80f, 0.80f, 1.0f}, {0.95f, 0.45f, 0.75f, 1.0f},
    {0.45f, 0.35f, 0.25f, 1.0f}, {0.55f, 0.60f, 0.70f, 1.0f}, {0.10f, 0.25f, 0.55f, 1.0f}, {0.60f, 0.85f, 0.20f, 1.0f},
}};

GameObject* Find(GameObject* g, const std::string& name) {
  if (g->name() == name) return g;
  for (int i = 0; i < g->transform()->childCount(); ++i)
    if (GameObject* f = Find(g->transform()->GetChild(i)->gameObject(), name)) return f;
  return nullptr;
}

}  // namespace

Vec4 SkinColor(const SkinInfo& skin) {
  // The trailing number of the material name picks the colour; other names hash onto the palette.
  size_t end = skin.material.size(), begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(skin.material[begin - 1]))) --begin;
  const size_t index = begin < end ? size_t(std::stoul(skin.material.substr(begin))) : std::hash<std::string>{}(skin.material);
  return kSkinPalette[index % kSkinPalette.size()];
}

void WearSkin(CharacterController& racer, const SkinInfo& skin) {
  if (!racer.skin) return;
  std::vector<MeshRenderer*> renderers;
  racer.skin->gameObject()->GetComponentsInChildren<MeshRenderer>(renderers, true);
  // Copies share the template's materials, so each racer gets a body material of its own.
  std::shared_ptr<Material> body = Material::Create(ShaderKind::Lit, SkinColor(skin), "Body");
  for (MeshRenderer* r : renderers)
    if (r->material() && r->material()->name() == "Body") r->material(body);
}

Transform* HatMount(CharacterController& racer) {
  if (!racer.skin) return nullptr;
  auto* model = racer.skin->gameObject()->GetComponent<SkinModel>();
  if (model && model->tranHat) return model->tranHat.get();
  GameObject* head = Find(racer.skin->gameObject(), "Head");
  if (!head) return nullptr;
  GameObject* mount = GameObject::Create("HatMount", head);
  mount->transform()->localPosition(Vec3(0.0f, 0.5f, 0.0f));
  if (model) model->tranHat = mount->transform();
  return mount->transform();
}

void WearHat(CharacterController& racer, const Hat* hat) {
  Transform* mount = HatMount(racer);
  if (!mount) return;
  for (int i = mount->childCount() - 1; i >= 0; --i) GameCommon::PoolManager::Recycle(mount->GetChild(i)->gameObject());
  if (!hat || (GameManager::Instance && !GameManager::Instance->CheckCanUseHat())) return;
  GameObject* deco = Templates::Find(hat->deco);
  GameObject* g = deco ? GameCommon::PoolManager::Spawn(deco, mount->gameObject()) : GameObject::Create(hat->deco, mount->gameObject());
  if (!g) return;
  g->transform()->localPosition(Vec3(0.0f));
  g->transform()->localScale(Vec3(1.0f));
  if (!deco) {
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh(MeshFactory::Cone(0.22f, 0.35f, 10));
    r->material(Material::Create(ShaderKind::Lit, kSkinPalette[size_t(hat->id) % kSkinPalette.size()], "Hat"));
  }
}

}  // namespace RacerLook
