#include "racers/RacerLook.h"

#include <map>

#include "common/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Templates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "racers/SkinModel.h"

using namespace engine;

namespace RacerLook {

namespace {

struct MaterialEntry {
  MaterialBuilder builder;
  std::shared_ptr<Material> built;
};

std::map<std::string, MaterialEntry>& Registry() {
  static std::map<std::string, MaterialEntry> r;
  return r;
}

}  // namespace

void RegisterSkinMaterial(const std::string& name, MaterialBuilder builder) { Registry()[name] = {std::move(builder), nullptr}; }

std::shared_ptr<Material> SkinMaterial(const std::string& name) {
  auto it = Registry().find(name);
  if (it == Registry().end()) return nullptr;
  if (!it->second.built && it->second.builder) it->second.built = it->second.builder();
  return it->second.built;
}

GameObject* ModelTemplate(const SkinInfo& skin) {
  GameObject* t = skin.model.empty() ? nullptr : Templates::Find(skin.model);
  if (!t) Log::Warning("RacerLook: skin {} names no model template (\"{}\")", skin.id, skin.model);
  return t;
}

GameObject* HatTemplate(const Hat& hat) {
  GameObject* t = hat.deco.empty() ? nullptr : Templates::Find(hat.deco);
  if (!t) Log::Warning("RacerLook: hat {} names no hat template (\"{}\")", hat.id, hat.deco);
  return t;
}

Dress DressWith(const Dress& base, const ShopItem& item) {
  Dress d = base;
  switch (item.typeSkin) {
    case TypeSkin::Skin:
      if (auto* s = dynamic_cast<const SkinInfo*>(&item)) d.skin = s;
      break;
    case TypeSkin::Hat:
      if (auto* h = dynamic_cast<const Hat*>(&item)) d.hat = h;
      break;
    case TypeSkin::Dance:
      if (auto* dance = dynamic_cast<const DanceInfor*>(&item)) d.dance = dance;
      break;
    case TypeSkin::Glass:
      break;
  }
  return d;
}

GameObject* SpawnDressed(const Dress& dress, GameObject* parent) {
  if (!dress.skin) return nullptr;
  GameObject* tpl = ModelTemplate(*dress.skin);
  if (!tpl) return nullptr;
  GameCommon::PoolManager::CreatePool(tpl, 0);
  GameObject* model = GameCommon::PoolManager::Spawn(tpl, parent);
  if (!model) return nullptr;
  model->transform()->localPosition(Vec3(0.0f));
  model->transform()->localRotation(Identity());
  model->transform()->localScale(Vec3(1.0f));
  auto* look = model->GetComponent<SkinModel>();
  if (look) {
    look->SetMaterial(dress.skin->material);
    look->SetHat(dress.hat ? HatTemplate(*dress.hat) : nullptr, dress.skin->id != kNoHatSkinId);
  }
  Transform* rig = model->transform()->childCount() > 0 ? model->transform()->GetChild(0) : nullptr;
  if (Animator* anim = rig ? rig->gameObject()->GetComponent<Animator>() : nullptr) {
    if (dress.dance)
      anim->Play(dress.dance->danceName);
    else
      anim->Play("Idle");
  }
  return model;
}

GameObject* SpawnItemModel(const ShopItem& item, const Dress& base, GameObject* parent) {
  return SpawnDressed(DressWith(base, item), parent);
}

void SetLayerBelow(GameObject* g, int layer) {
  if (!g) return;
  g->layer(layer);
  for (int i = 0; i < g->transform()->childCount(); ++i) SetLayerBelow(g->transform()->GetChild(i)->gameObject(), layer);
}

void Release(GameObject* model) {
  if (!model) return;
  if (auto* look = model->GetComponent<SkinModel>()) look->SetHat(nullptr, false);
  GameCommon::PoolManager::Recycle(model);
}

}  // namespace RacerLook
