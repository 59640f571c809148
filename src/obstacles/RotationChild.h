// RotationChild: starts a line of angle swingers one after another (an
// Obstacle33 entry runs its own swing with the wheel), so arms turn in turn.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

class RotationToAngle;

class RotationChild : public engine::Component {
 public:
  std::vector<engine::Ref<RotationToAngle>> objRotate;
  float timeDelay = 0.5f;
  engine::WaitForSeconds wait{0.0};

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  engine::Coroutine RotateChild();
};
