// The run control: the game scene's full-screen touch surface. Holding a
// finger (or the mouse, or Space) runs the player's racer on every physics
// step; lifting it stops the racer. Input counts only while the race is on.
#pragma once

#include "engine/ui/PointerReceiver.h"

class GameManager;
class PlayerController;

class GameController : public engine::PointerReceiver {
 public:
  engine::Ref<PlayerController> player;
  engine::Ref<GameManager> gameManager;
  bool isDown = false;

  void Start() override;
  void FixedUpdate() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  /// The race is on and the racer is not lying knocked down.
  bool Live() const;
};
