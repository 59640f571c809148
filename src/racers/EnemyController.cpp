#include "racers/EnemyController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "game/GameManager.h"

void EnemyController::SetLevelMap(bool easy) {
  ezLevel = easy;
  speed = easy ? 6.5f : 7.2f;
}

void EnemyController::Revive() {
  CharacterController::Revive();
  engine::Ref<EnemyController> self(this);
  engine::Tweens::DelayedCall(engine::Random::Range(0.5f, 1.5f), [self] {
    if (self) self->Move();
  }).SetTarget(this);
}

void EnemyController::CheckWin() {
  if (gameManager && gameManager->isWin())
    Win();
  else
    Loss();
}

void EnemyController::Win() {
  CharacterController::Win();
  engine::Log::Info("EnemyController : Win");
}
