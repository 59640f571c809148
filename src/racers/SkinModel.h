// The root of a racer's model. For now it only links the model's trigger
// relay; the hat mount and the materials come with the racers' looks.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "racers/CharacterCollider.h"

class SkinModel : public engine::Component {
 public:
  engine::Ref<CharacterCollider> col;
  engine::Ref<engine::Transform> tranHat;
  engine::Ref<engine::Transform> posAnim;

  void VisitRefs(engine::RefVisitor& v) override {
    v(col);
    v(tranHat);
    v(posAnim);
  }
};
