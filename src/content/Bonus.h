// The bonus level's coin, the coin pick-up effect, and the camera rig and
// sounds of the player's racer, as the game scene sets them up.
#pragma once

#include "engine/core/GameObject.h"

class CameraController;
class PlayerController;

namespace content {

/// Registers "Coin" (a spinning coin, trigger on layer Coins) and "CoinEffect" (a burst of sparks).
void RegisterBonusTemplates();

/// The camera rig following `player`: a CameraController with the virtual
/// camera below it, framed like the normal preset. `winPreset` is the
/// finish's CameraInfo object.
CameraController* BuildCameraRig(PlayerController* player, engine::GameObject* winPreset);

/// Gives the player's racer its two sound sources, its clips and the coin effect.
void SetUpPlayerSounds(PlayerController* player);

}  // namespace content
