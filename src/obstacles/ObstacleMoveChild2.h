// ObstacleMoveChild2: starts a line of point movers one after another, so
// pistons push in turn.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

class MoveToPoint;

class ObstacleMoveChild2 : public engine::Component {
 public:
  std::vector<engine::Ref<MoveToPoint>> objMove;
  float timeDelay = 0.5f;
  engine::WaitForSeconds wait{0.0};

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  engine::Coroutine StartMove();
};
