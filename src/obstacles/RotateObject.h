// RotateObject: spins its own object on every fixed step; with
// changeRotation it reverses when its step counter passes timeChangeDir.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class RotateObject : public engine::Component {
 public:
  float speed = 2.0f;  // degrees per fixed step; its sign flips at each reversal
  bool isPlayStart = true;
  engine::Vec3 dirRotation{0.0f, 0.0f, 1.0f};
  engine::Vec3 vtTrans{0.0f};  // accumulated Euler angles, never folded into 0..360
  bool changeRotation = false;
  float timeChangeDir = 5.0f;
  float timeC = 0.0f;  // grows by 0.1 per fixed step while changeRotation is set

  void Start() override;
  void FixedUpdate() override;
};
