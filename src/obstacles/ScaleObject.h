// ScaleObject: scales up by a fixed amount and back. Both ends are fixed
// when the component is created, so the object always returns to the scale
// it was made with whatever else touched it in between.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "obstacles/TweenCycle.h"

class ScaleObject : public engine::Component {
 public:
  engine::Vec3 scaleStart{1.0f};
  engine::Vec3 scaleEnd{1.0f};
  engine::Vec3 distanceScale{0.0f};
  float speed = 1.0f;
  float speedBack = 2.0f;
  float timeDelay = 0.05f;
  engine::Ease ease = engine::Ease::Unset;
  bool isLoop = true;
  bool isStart = false;
  float delayStart = 0.0f;

  void Awake() override;
  void Start() override;
  /// Begins one grow-and-shrink cycle now; with isLoop the cycles repeat.
  void Move(bool isLoop);

 private:
  TweenCycle<ScaleObject> cycle_;
};
