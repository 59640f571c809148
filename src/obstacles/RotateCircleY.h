// RotateCircleY: turns its own object about the vertical in steps from a
// table, without end. Each step is a value tween on the Y angle, so a step
// may make whole turns; X and Z are set to 0 while it runs.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

class RotateCircleY : public engine::Component {
 public:
  std::vector<float> angleY;        // step i runs from entry i-1 to entry i, relative to the Y angle then
  std::vector<float> timeRotates;   // entry i: duration of step i (entry 0 unused)
  std::vector<float> timeDelays;    // entry i: rest after step i when another follows (entry 0 unused)
  std::vector<engine::Ease> eases;  // entry i: easing of step i (entry 0 unused)
  int index = 1;                    // current step, 1 .. angleY.size() - 1
  float delayLoop = 0.0f;           // rest after the last step
  bool isStart = false;

  void Start() override;
  /// Runs the current step of the table.
  void RotateY();

 private:
  bool DataOk();
  void StepDone();
  bool reported_ = false;
};
