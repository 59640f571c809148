/*
 * A small state machine polled by FixedUpdate: isRotation closes the gate while a step turns or
 * holds, and indexPoint picks the marker. FixedUpdate starts a tween, StepDone opens the gate
 * after the hold, and the next fixed step carries on from there.
 */
#include "obstacles/RotationMultiAngle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;
using engine::Log;

bool RotationMultiAngle::DataOk() {
  if (checked_) return ok_;
  checked_ = true;
  const size_t n = angles.size();
  bool markers = true;
  for (const auto& a : angles) markers = markers && static_cast<bool>(a);
  // An empty list counts as good, so it stays still without an error. The verdict is kept, so
  // lists changed after the first check are not checked again.
  ok_ = n == 0 || (markers && durations.size() >= n && timeDelay.size() >= n && !eases.empty());
  if (!ok_)
    Log::Error(
        "{}: RotationMultiAngle needs a marker in every entry, durations and timeDelay for each of "
        "its {} markers and one ease (durations {}, timeDelay {}, eases {}), it stays still",
        gameObject()->name(), n, durations.size(), timeDelay.size(), eases.size());
  return ok_;
}

void RotationMultiAngle::Start() {
  indexPoint = 0;
  isRotation = !isStart;
  DataOk();
}

void RotationMultiAngle::VisitRefs(engine::RefVisitor& v) { v(angles); }

void RotationMultiAngle::Move() { isRotation = false; }

void RotationMultiAngle::FixedUpdate() {
  if (isRotation || indexPoint < 0 || indexPoint >= static_cast<int>(angles.size())) return;
  if (!DataOk()) return;
  const size_t i = static_cast<size_t>(indexPoint);
  if (!angles[i]) {
    // A marker destroyed after the start: hold here rather than turn to nothing.
    isRotation = true;
    Log::Error("{}: RotationMultiAngle marker {} is gone, it stays still", gameObject()->name(), i);
    return;
  }
  isRotation = true;
  const engine::Ease e = i < eases.size() ? eases[i] : eases[0];
  Tweens::Rotate(transform(), angles[i]->eulerAngles(), durations[i]).SetEase(e).OnComplete([this] { StepDone(); });
}

void RotationMultiAngle::StepDone() {
  const size_t i = static_cast<size_t>(indexPoint);
  Tweens::DelayedCall(timeDelay[i], [this] {
    isRotation = false;
    ++indexPoint;
    // With three markers indexPoint is now 3, which FixedUpdate refuses, so the object rests until
    // this call sets it to 0. Without loop it stays at 3 for good.
    if (loop && indexPoint >= static_cast<int>(angles.size()))
      Tweens::DelayedCall(delayLoop, [this] { indexPoint = 0; }).SetTarget(this);
  }).SetTarget(this);
}
