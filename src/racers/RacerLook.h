// Dressing models from the catalogue: the named skin materials, the model
// and hat templates, and a dressed model built for an item outside a race
// (the shop's preview and icons). The racers dress themselves with
// CharacterController::UpdateSkin and SkinModel::SetHat; this is the shared
// part. The content registers the materials (content/RacerLooks.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shop/ShopTypes.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

namespace RacerLook {

/// The skin that takes no hat.
inline constexpr int kNoHatSkinId = 18;

using MaterialBuilder = std::function<std::shared_ptr<engine::Material>()>;

/// Registers (or replaces) the builder of a named skin material.
void RegisterSkinMaterial(const std::string& name, MaterialBuilder builder);
/// The skin material of that name, built once and shared; null if unknown.
std::shared_ptr<engine::Material> SkinMaterial(const std::string& name);

/// The model template a skin item names (`SkinInfo.model`); null (logged) if unknown.
engine::GameObject* ModelTemplate(const SkinInfo& skin);
/// The hat template a hat item names (`Hat.deco`); null (logged) if unknown.
engine::GameObject* HatTemplate(const Hat& hat);

/// What a dressed model wears: a skin (body skin or whole character), maybe
/// a hat, maybe a dance that it plays in a loop.
struct Dress {
  const SkinInfo* skin = nullptr;
  const Hat* hat = nullptr;
  const DanceInfor* dance = nullptr;
};

/// `base` with `item` put on in place of the entry of its kind (a hat item
/// on the base skin, a dance item danced by it, a skin item replacing it).
Dress DressWith(const Dress& base, const ShopItem& item);

/// Takes a copy of the skin's model from the pool under `parent` (local
/// origin, scale 1), with its material, the hat unless the skin takes none
/// (id 18), and the dance playing when one is given. A model made this way
/// has no racer: it is for previews and icons. Null when there is no skin
/// or its model template is unknown. Give it back with Release.
engine::GameObject* SpawnDressed(const Dress& dress, engine::GameObject* parent);
/// SpawnDressed(DressWith(base, item)): the model showing one catalogue item.
engine::GameObject* SpawnItemModel(const ShopItem& item, const Dress& base, engine::GameObject* parent);
/// Sets the layer of `g` and everything below it (a dressed model takes its racer's).
void SetLayerBelow(engine::GameObject* g, int layer);
/// Gives a dressed model (and its hat) back to the pool.
void Release(engine::GameObject* model);

}  // namespace RacerLook
