/*
 * Puts a skin's material and a hat on a pooled racer model. The overloads that take a name look up
 * the asset and pass it to the ones that do the work. A hat change empties the mount before
 * anything new goes on, so a refused or unknown hat leaves the head bare.
 */
#include "racers/SkinModel.h"

#include "common/PoolManager.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"
#include "racers/RacerLook.h"

using namespace engine;

void SkinModel::SetMaterial(const std::shared_ptr<Material>& mat) {
  if (!mat) return;
  for (auto& r : bodyRenderers)
    if (r) r->material(mat);
}

void SkinModel::SetMaterial(const std::string& materialName) {
  if (materialName.empty()) return;
  auto mat = RacerLook::SkinMaterial(materialName);
  if (!mat) {
    Log::Warning("SkinModel: no skin material \"{}\"; {} keeps its own", materialName, gameObject()->name());
    return;
  }
  SetMaterial(mat);
}

void SkinModel::SetHat(GameObject* hat) {
  // Without a GameManager there is no worn skin to ask about, so the hat is allowed.
  const bool allowed = !GameManager::Instance || GameManager::Instance->CheckCanUseHat();
  SetHat(hat, allowed);
}

void SkinModel::SetHat(GameObject* hat, bool allowed) {
  if (!tranHat) return;
  // Counting down keeps the remaining indices valid if Recycle takes the child off the mount.
  for (int i = tranHat->childCount() - 1; i >= 0; --i)
    GameCommon::PoolManager::Recycle(tranHat->GetChild(i)->gameObject());
  if (!hat || !allowed) return;
  GameCommon::PoolManager::CreatePool(hat, 0);
  GameObject* g = GameCommon::PoolManager::Spawn(hat, tranHat->gameObject());
  if (!g) return;
  g->transform()->localPosition(Vec3(0.0f));
  g->transform()->localRotation(Identity());
  g->transform()->localScale(Vec3(1.0f));
  // The layer is copied once, at mounting; a later layer change has to go through the whole model
  // again.
  RacerLook::SetLayerBelow(g, gameObject()->layer());
}

void SkinModel::SetHat(const std::string& deco) {
  GameObject* hat = deco.empty() ? nullptr : Templates::Find(deco);
  // An empty name is the silent way to take the hat off; only a name that finds nothing is logged.
  if (!deco.empty() && !hat) Log::Warning("SkinModel: no hat template \"{}\"", deco);
  SetHat(hat);
}

GameObject* SkinModel::CurrentHat() const {
  if (!tranHat) return nullptr;
  for (int i = tranHat->childCount() - 1; i >= 0; --i) {
    GameObject* g = tranHat->GetChild(i)->gameObject();
    if (g->activeSelf()) return g;
  }
  return nullptr;
}
