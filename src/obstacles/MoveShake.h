// MoveShake: moves to a marker, shakes there (a warning before it comes
// back) and returns. Whether another cycle follows is read from isLoop when
// the return leg ends, so a designer can stop it by clearing the field.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "obstacles/TweenCycle.h"

class MoveShake : public engine::Component {
 public:
  engine::Vec3 moveStart{0.0f};
  engine::Vec3 moveEnd{0.0f};
  engine::Ref<engine::GameObject> pointTarget;
  float speed = 1.0f;
  float speedBack = 2.0f;
  float timeDelayBack = 0.05f;
  engine::Ease ease = engine::Ease::Unset;
  engine::Ease easeBack = engine::Ease::Unset;
  engine::Ease easeShake = engine::Ease::Unset;
  bool isLoop = true;
  bool isStart = false;
  float delayStart = 0.0f;
  float delayLoop = 0.0f;
  float timeShake = 0.5f;
  engine::Vec3 strengShake{0.0f, 1.0f, 0.0f};

  void Start() override;
  /// Begins one cycle now.
  void Move();
  void VisitRefs(engine::RefVisitor& v) override { v(pointTarget); }

 private:
  TweenCycle<MoveShake> cycle_;
  bool reported_ = false;
};
