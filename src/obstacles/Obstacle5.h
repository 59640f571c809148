// Obstacle5: spins its own object on every fixed step and counter-turns a
// list of other objects by the same amount (so ones it carries keep their
// orientation in the world).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

class Obstacle5 : public engine::Component {
 public:
  float speed = 2.0f;  // degrees per fixed step, times the axis weights
  bool isPlayStart = true;
  engine::Vec3 dirRotation{0.0f, 0.0f, 1.0f};
  engine::Vec3 vtTrans{0.0f};  // accumulated Euler angles, never folded into 0..360
  std::vector<engine::Ref<engine::Transform>> chilsRotate;

  void Start() override;
  void FixedUpdate() override;
  void VisitRefs(engine::RefVisitor& v) override;
};
