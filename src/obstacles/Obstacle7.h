// Obstacle7: starts a line of swingers one after another, so each swings a
// gap behind its neighbour. What it starts keeps running on its own.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

class RoationOnject;

class Obstacle7 : public engine::Component {
 public:
  std::vector<engine::Ref<RoationOnject>> rotations;
  float timeDelay = 0.1f;
  engine::WaitForSeconds delay{0.0};

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  engine::Coroutine ActiveRotation();
};
