// An AI racer. This much is what the level builder and the race start need
// of it (easy mode and speed, starting to run, the finish decision and the
// restart after a revive); the look-ahead for traps comes with the AI.
#pragma once

#include "racers/CharacterController.h"

class EnemyController : public CharacterController {
 public:
  bool ezLevel = false;

  /// Easy mode runs at 6.5, the normal AI at 7.2.
  void SetLevelMap(bool ezLevel);
  /// The race started: run.
  void StartPlay() { Move(); }

  void Revive() override;
  void CheckWin() override;
  void Win() override;
};
