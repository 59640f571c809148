// The player's racer. For now it is the racer the level builder places in
// the player's lane and the scene's other components reach through
// Instance; touch input, sounds and the end of the race come with it.
#pragma once

#include "racers/CharacterController.h"

class PlayerController : public CharacterController {
 public:
  static inline engine::Ref<PlayerController> Instance;

  void Awake() override;
  void OnDestroy() override;
};
