#include "racers/PlayerController.h"

void PlayerController::Awake() {
  Instance = this;
  CharacterController::Awake();
}

void PlayerController::OnDestroy() {
  if (Instance.get() == this) Instance.Reset();
}
