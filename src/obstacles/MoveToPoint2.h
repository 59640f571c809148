// MoveToPoint2: MoveToPoint with its own easing and hold for the way back
// and a separate rest before the next cycle.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "obstacles/TweenCycle.h"

class MoveToPoint2 : public engine::Component {
 public:
  engine::Vec3 moveStart{0.0f};
  engine::Vec3 moveEnd{0.0f};
  engine::Ref<engine::GameObject> pointTarget;
  float speed = 1.0f;
  float speedBack = 2.0f;
  float timeDelayBack = 0.05f;  // hold at the goal
  engine::Ease ease = engine::Ease::Unset;
  engine::Ease easeBack = engine::Ease::Unset;
  bool isLoop = true;
  bool isStart = false;
  float delayStart = 0.0f;
  float delayLoop = 0.0f;  // rest at the start before the next cycle

  void Start() override;
  /// Begins one there-and-back cycle now; with isLoop the cycles repeat.
  void Move(bool isLoop);
  void VisitRefs(engine::RefVisitor& v) override { v(pointTarget); }

 private:
  TweenCycle<MoveToPoint2> cycle_;
  bool reported_ = false;
};
