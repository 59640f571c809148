// Dressed models for the shop's pictures (the preview and the item icons):
// a body of the item's model wearing its material, a hat copy, a dance
// pose. Everything built here is for display only: its own copies (never
// the pool's, which racers share: these are moved to the renderer's
// offscreen layer and lose their physics), destroyed when replaced.
#pragma once

#include "shop/ShopTypes.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace ShopLooks {

/// A display copy of the skin's body under `parent`, in the
/// skin's material; null when nothing can be built.
engine::GameObject* SpawnBody(const SkinInfo& skin, engine::GameObject* parent);
/// Where a hat sits on a body built by SpawnBody (made on the head if needed).
engine::Transform* HatMount(engine::GameObject* body);
/// A copy of the hat template `deco` under `mount` at its origin; null if
/// there is no such template.
engine::GameObject* SpawnHat(const std::string& deco, engine::Transform* mount);
/// The body's animator, if it has one.
engine::Animator* AnimatorOf(engine::GameObject* body);
/// Puts `g` and everything below it on the offscreen layer.
void ToOffscreenLayer(engine::GameObject* g);

}  // namespace ShopLooks
