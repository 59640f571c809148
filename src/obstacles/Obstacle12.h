// Obstacle12: starts a line of movers one after another (each loops on its
// own), so neighbours run out of phase by one gap.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

class MoveObject;

class Obstacle12 : public engine::Component {
 public:
  std::vector<engine::Ref<MoveObject>> moveObjs;
  float timeDelay = 0.1f;  // read at every wait

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  engine::Coroutine Move();
};
