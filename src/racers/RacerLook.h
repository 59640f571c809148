// Dressing a racer's model: the skin recolours the model's body and the hat
// sits on the head bone. The models are the code-built humanoid figure, so
// a skin is the body colour its material name stands for, and a hat is the
// hat template of that name when one is registered, else a simple cone.
#pragma once

#include "engine/math/Math.h"
#include "shop/ShopTypes.h"

class CharacterController;
namespace engine {
class Transform;
}

namespace RacerLook {

/// The body colour a skin's material name stands for ("Skin3" is the fourth of the palette).
engine::Vec4 SkinColor(const SkinInfo& skin);
/// Gives the racer's current model the skin's body colour (a material of its own).
void WearSkin(CharacterController& racer, const SkinInfo& skin);
/// Replaces the model's hat; none, or hats not allowed, leaves the head bare.
void WearHat(CharacterController& racer, const Hat* hat);
/// The hat mount of the racer's current model (found or made on the head bone).
engine::Transform* HatMount(CharacterController& racer);

}  // namespace RacerLook
