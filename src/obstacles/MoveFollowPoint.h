// MoveFollowPoint: steps from waypoint to waypoint at a constant pace
// (speed is seconds per unit), one step per tween, the next step beginning
// on the frame after the last one ended.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Ease.h"

class MoveFollowPoint : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> points;
  float speed = 0.5f;
  bool loop = true;
  bool isStart = true;
  engine::Ease ease = engine::Ease::Linear;
  bool isMoving = true;
  int indexPoint = 0;
  float duration = 0.0f;

  void Start() override;
  void Update() override;
  /// Releases a held component: stepping begins on the next frame.
  void Move();
  void VisitRefs(engine::RefVisitor& v) override { v(points); }

 private:
  bool reported_ = false;
};
