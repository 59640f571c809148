// SnakeMove: shakes in place, then moves to a marker and back, resting a
// random while between cycles so that a row of them never falls into step.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "obstacles/TweenCycle.h"

class SnakeMove : public engine::Component {
 public:
  engine::Vec3 moveStart{0.0f};
  engine::Vec3 moveEnd{0.0f};
  engine::Ref<engine::GameObject> pointTarget;
  float speed = 1.0f;
  float speedBack = 2.0f;
  float timeDelayBack = 0.05f;
  engine::Ease ease = engine::Ease::Unset;
  engine::Ease easeBack = engine::Ease::Unset;
  bool isLoop = true;
  bool isStart = false;
  float delayStart = 0.0f;  // overwritten with a random 0..9 s when it starts
  float timeShake = 0.5f;
  engine::Vec3 strengShake{0.0f, 1.0f, 0.0f};

  /// Rest between cycles: a fresh draw in this range every cycle.
  static constexpr float kRestMin = 2.3f;
  static constexpr float kRestMax = 5.0f;

  void Start() override;
  /// Begins one cycle with its opening shake.
  void ShakeMove();
  /// Outward leg, hold, return leg and loop gate of a cycle.
  void Move();
  void VisitRefs(engine::RefVisitor& v) override { v(pointTarget); }

 private:
  TweenCycle<SnakeMove> cycle_;
  bool CheckTarget();
  bool reported_ = false;
};
