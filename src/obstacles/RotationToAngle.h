// RotationToAngle: swings an object to the orientation of a marker and back,
// without end. Swings are game-time rotate tweens (they freeze in a pause);
// the first delay, the hold and the rest are real-time delayed calls.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

class RotationToAngle : public engine::Component {
 public:
  engine::Ref<engine::Transform> objectRotation;  // empty: this object
  engine::Ref<engine::Transform> targetRotation;  // marker: goal of the outward swing
  engine::Vec3 target{0.0f};                      // goal of the current cycle
  engine::Vec3 startRot{0.0f};                    // orientation when the cycle began
  engine::Ease eas = engine::Ease::Unset;
  float speed = 2.0f;       // seconds of each swing
  float timeDelay = 0.05f;  // first delay, hold at the goal, rest before the next cycle
  bool isPlayStart = true;

  void Awake() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// Begins one swing cycle now.
  virtual void Rotate();

 protected:
  /// Class name for log lines.
  virtual const char* Kind() const { return "RotationToAngle"; }
  /// The data the swing needs is there; otherwise logs one line (once) and
  /// the component stays still.
  bool DataOk();
  /// Reads both ends of a cycle afresh: the turning object's and the marker's world angles.
  bool ReadCycleEnds();

 private:
  void SwingBack();
  bool reported_ = false;
};
