// RoationOnject: swings an object by a fixed relative angle and back, without
// end. Both ends are fixed once, when the component is created.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

class RoationOnject : public engine::Component {
 public:
  engine::Ref<engine::Transform> objectRotation;  // empty: this object
  engine::Vec3 anglesRotation{0.0f};              // added to startRot to give the goal
  engine::Vec3 target{0.0f};                      // startRot + anglesRotation
  engine::Vec3 startRot{0.0f};                    // orientation at creation
  engine::Ease eas = engine::Ease::Unset;
  float speed = 2.0f;       // seconds of each swing
  float timeDelay = 0.05f;  // hold at the goal and rest at the start
  bool isPlayStart = true;

  void Awake() override;
  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// Begins one swing cycle now; cycles repeat without end. A second call
  /// while swinging runs a second chain between the same two ends.
  void Rotate();

 private:
  void SwingBack();
};
