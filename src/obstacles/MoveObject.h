// MoveObject: a trap that moves out by a fixed world offset and back, holding
// at the goal and resting at the start, cycle after cycle. Durations are game
// seconds (tweens), holds and rests are real-time delayed calls.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "obstacles/TweenCycle.h"

class MoveObject : public engine::Component {
 public:
  engine::Vec3 moveStart{0.0f};
  engine::Vec3 moveEnd{0.0f};
  engine::Vec3 distanceMove{0.0f};
  float speed = 1.0f;       // seconds of the outward leg
  float speedBack = 2.0f;   // seconds of the return leg
  float timeDelay = 0.05f;  // hold at the goal and rest at the start
  engine::Ease ease = engine::Ease::Unset;
  bool isLoop = true;
  bool isStart = false;
  float delayStart = 0.0f;

  void Start() override;
  /// Begins one there-and-back cycle now; with isLoop the cycles repeat.
  void Move(bool isLoop);

 private:
  TweenCycle<MoveObject> cycle_;
};
