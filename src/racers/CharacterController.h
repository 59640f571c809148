// The racer base. For now it carries what the game flow and the level
// builder read of a racer (its name and look) and the start of its run;
// road following, collisions and animation states come with the racers.
#pragma once

#include <string>

#include "engine/core/Component.h"

enum class StateAlive : int32_t { None = 0, Move = 1, Stop = 2, Die = 3 };

class CharacterController : public engine::Component {
 public:
  std::string nameCharacter;
  int curSkinId = 0;
  int curHatId = -1;
  StateAlive curStateAlive = StateAlive::None;

  virtual void Move() { curStateAlive = StateAlive::Move; }
  virtual void Stop() { curStateAlive = StateAlive::Stop; }
};

class EnemyController : public CharacterController {
 public:
  bool ezLevel = false;
  /// The race started: run.
  void StartPlay() { Move(); }
};
