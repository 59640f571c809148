/*
 * Turns catalogue items into dressed racer models. A skin names a model template, the pool
 * supplies a copy of it, and the copy's SkinModel takes the material and the hat. Skin materials
 * come from builders registered by name: a builder runs when its material is first asked for, and
 * the result stays in a System that a reset empties, while the builders last as long as the
 * process. DressWith puts one item into an outfit, SpawnDressed makes the model for that outfit,
 * and Release hands it back.
 */
#include "racers/RacerLook.h"

#include <map>

#include "common/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Templates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "racers/SkinModel.h"

using namespace engine;

namespace RacerLook {

namespace {

// Constructed on the first call, so even a static initialiser in another source file can register
// a builder.
std::map<std::string, MaterialBuilder>& Builders() {
  static std::map<std::string, MaterialBuilder> b;
  return b;
}

// Built materials hold textures of the running engine, so a reset drops them.
struct SkinMaterialStore final : System {
  std::map<std::string, std::shared_ptr<Material>> built;
  void OnReset() override { built.clear(); }
};

}  // namespace

void RegisterSkinMaterial(const std::string& name, MaterialBuilder builder) {
  Builders()[name] = std::move(builder);
  // Forgetting the built material makes the next SkinMaterial call run the new builder. Models
  // already wearing the old one keep it.
  if (auto* store = Runtime::TryGetSystem<SkinMaterialStore>()) store->built.erase(name);
}

std::shared_ptr<Material> SkinMaterial(const std::string& name) {
  auto& store = Runtime::GetSystem<SkinMaterialStore>();
  if (auto it = store.built.find(name); it != store.built.end()) return it->second;
  auto b = Builders().find(name);
  if (b == Builders().end() || !b->second) return nullptr;
  // The builder runs before the entry is made, so one that throws leaves nothing behind. A null
  // result is stored like any other.
  return store.built[name] = b->second();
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

// The result borrows `item` by pointer, so the item must outlive it. When typeSkin and the real
// class disagree, the cast gives null and the base entry stays.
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
    // A Dress has no entry for this kind, so the base outfit comes back unchanged.
    case TypeSkin::Glass: break;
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
    // The rule looks at the skin shown here, not at the one the player wears: with skin 18
    // `allowed` is false and the mount is only emptied.
    look->SetHat(dress.hat ? HatTemplate(*dress.hat) : nullptr, dress.skin->id != kNoHatSkinId);
  }
  // The Animator is looked for on the first child, not on the root; a model without one is still
  // returned, just not animated.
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
  for (int i = 0; i < g->transform()->childCount(); ++i)
    SetLayerBelow(g->transform()->GetChild(i)->gameObject(), layer);
}

void Release(GameObject* model) {
  if (!model) return;
  // The hat is a pooled object of its own, so it goes back first; otherwise it would leave still
  // mounted under the recycled model.
  if (auto* look = model->GetComponent<SkinModel>()) look->SetHat(nullptr, false);
  GameCommon::PoolManager::Recycle(model);
}

}  // namespace RacerLook
