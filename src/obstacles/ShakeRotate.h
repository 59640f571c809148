// ShakeRotate: a rotation shake of its own object, then (when looping) a
// swing of objectRotation by a relative angle and back, with random rests.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

class ShakeRotate : public engine::Component {
 public:
  engine::Ref<engine::Transform> objectRotation;  // empty: this object
  engine::Vec3 anglesRotation{0.0f};              // relative angles of the swing
  engine::Vec3 target{0.0f};                      // startRot + anglesRotation
  engine::Vec3 startRot{0.0f};                    // orientation at start
  engine::Ease eas = engine::Ease::Unset;
  float timeRote = 2.0f;            // outward swing
  float timeRoteBack = 2.0f;        // swing back
  float timeShake = 0.3f;           // the rotation shake
  float timeDelayRoteBack = 0.05f;  // hold at the goal
  engine::Vec3 strengtShake{0.0f, 50.0f, 0.0f};
  bool isPlayStart = true;
  float timeDelayStart = 0.5f;
  bool isLoop = true;  // read by the self-start; every ShakeRotation stores its argument here

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// Shakes now. With isLoop: swings and repeats after a random rest;
  /// without: runs actionComplete (if any) after the shake and stops.
  void ShakeRotation(bool isLoop, engine::Action actionComplete);

  static constexpr float kRestMin = 2.3f;
  static constexpr float kRestMax = 4.5f;

 private:
  void Swing(bool loop);
  // Kept here rather than in the shake's closure, so a looping shake's
  // callback stays small enough to allocate nothing.
  engine::Action afterShake_;
};
