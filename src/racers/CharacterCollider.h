// The trigger relay on a racer's model: the model's collider meets the
// course's triggers and hands each one to its racer.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class CharacterController;

class CharacterCollider : public engine::Component {
 public:
  /// Set on the component; the game does not read it.
  engine::Ref<engine::GameObject> controller;
  /// The racer this model belongs to (set by the racer's set-up).
  engine::Ref<CharacterController> character;

  void OnTriggerEnter(engine::Collider* other) override;
  void VisitRefs(engine::RefVisitor& v) override {
    v(controller);
    v(character);
  }
};
