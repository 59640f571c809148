/*
 * Pointer events set a held flag, each fixed step turns that flag into a Move call, and release
 * calls Stop.
 */
#include "racers/GameController.h"

#include "game/GameManager.h"
#include "racers/PlayerController.h"

void GameController::Start() {
  gameManager = GameManager::Instance;
  player = PlayerController::Instance;
  isDown = false;
}

bool GameController::Live() const {
  return gameManager && player && gameManager->stateGame == StateGame::Playing &&
         player->curStateAlive != StateAlive::Die;
}

void GameController::OnPointerDown(engine::PointerEventData& e) {
  // Recorded even when the race is not live, so a finger already down when play begins starts the
  // racer on the next physics step.
  isDown = true;
  if (Live()) PointerReceiver::OnPointerDown(e);
}

void GameController::OnPointerUp(engine::PointerEventData& e) {
  isDown = false;
  if (!Live()) return;
  PointerReceiver::OnPointerUp(e);
  player->Stop();
}

void GameController::FixedUpdate() {
  if (isDown && Live()) player->Move();
}

void GameController::VisitRefs(engine::RefVisitor& v) {
  PointerReceiver::VisitRefs(v);
  v(player);
  v(gameManager);
}
