// RotationMultiAngle: turns its own object through the orientations of a list
// of markers, one step at a time, starting each step on a fixed step.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

class RotationMultiAngle : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> angles;  // markers, read when each step begins
  std::vector<engine::Ease> eases;                     // step i; beyond the end, entry 0
  std::vector<float> durations;
  std::vector<float> timeDelay;  // hold after step i
  bool loop = true;
  float delayLoop = 0.5f;  // extra rest after the last step
  bool isStart = true;
  bool isRotation = true;  // a step is under way, or the component is held
  int indexPoint = 0;      // next step

  void Start() override;
  void FixedUpdate() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// Releases a held component: the next fixed step begins a step.
  void Move();

 private:
  bool DataOk();
  void StepDone();
  bool checked_ = false;
  bool ok_ = false;
};
