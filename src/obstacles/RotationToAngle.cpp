/*
 * Swings a transform to a marker's orientation and back through chained callbacks. Awake settles
 * which object turns and may schedule the first Rotate; Rotate leads to SwingBack after a hold,
 * and SwingBack leads to Rotate again. Both legs share startRot and target, which are refreshed as
 * each outward swing begins.
 */
#include "obstacles/RotationToAngle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;
using engine::Log;

bool RotationToAngle::DataOk() {
  if (targetRotation && objectRotation) return true;
  if (!reported_) {
    reported_ = true;
    Log::Error("{}: {} has no targetRotation marker, it stays still", gameObject()->name(), Kind());
  }
  return false;
}

bool RotationToAngle::ReadCycleEnds() {
  if (!DataOk()) return false;
  startRot = objectRotation->eulerAngles();
  // Read again for each cycle, so a marker turned in the meantime gives the next swing a new goal,
  // while the swing under way keeps its old one.
  target = targetRotation->eulerAngles();
  return true;
}

void RotationToAngle::Awake() {
  if (!objectRotation) objectRotation = transform();
  if (!ReadCycleEnds()) return;
  if (isPlayStart) Tweens::DelayedCall(timeDelay, [this] { Rotate(); }).SetTarget(this);
}

void RotationToAngle::VisitRefs(engine::RefVisitor& v) {
  v(objectRotation);
  v(targetRotation);
}

void RotationToAngle::Rotate() {
  if (!ReadCycleEnds()) return;
  Tweens::Rotate(objectRotation.get(), target, speed).SetEase(eas).OnComplete([this] {
    Tweens::DelayedCall(timeDelay, [this] { SwingBack(); }).SetTarget(this);
  });
}

void RotationToAngle::SwingBack() {
  if (!objectRotation) return;
  Tweens::Rotate(objectRotation.get(), startRot, speed).SetEase(eas).OnComplete([this] {
    Tweens::DelayedCall(timeDelay, [this] { Rotate(); }).SetTarget(this);
  });
}
