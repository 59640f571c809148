// MoveToPoint: a trap that moves to a marker object and back. The marker is
// read at the beginning of every cycle, so a marker moved during a leg only
// changes the next cycle.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "obstacles/TweenCycle.h"

class MoveToPoint : public engine::Component {
 public:
  engine::Vec3 moveStart{0.0f};
  engine::Vec3 moveEnd{0.0f};
  engine::Ref<engine::GameObject> pointTarget;
  float speed = 1.0f;
  float speedBack = 2.0f;
  float timeDelay = 0.05f;
  engine::Ease ease = engine::Ease::Unset;
  bool isLoop = true;
  bool isStart = false;
  float delayStart = 0.0f;

  void Start() override;
  /// Begins one there-and-back cycle now; with isLoop the cycles repeat.
  void Move(bool isLoop);
  void VisitRefs(engine::RefVisitor& v) override { v(pointTarget); }

 private:
  TweenCycle<MoveToPoint> cycle_;
  bool reported_ = false;
};
