/*
 * Swings a transform between two Euler orientations through a chain of callbacks: Rotate ends in a
 * delayed SwingBack, which ends in a delayed Rotate. Awake has to run first, because it works out
 * both ends.
 */
#include "obstacles/RoationOnject.h"

#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void RoationOnject::Awake() {
  if (!objectRotation) objectRotation = transform();
  startRot = objectRotation->eulerAngles();
  target = startRot + anglesRotation;
}

void RoationOnject::Start() {
  if (isPlayStart) Rotate();
}

void RoationOnject::VisitRefs(engine::RefVisitor& v) { v(objectRotation); }

void RoationOnject::Rotate() {
  if (!objectRotation) return;
  Tweens::Rotate(objectRotation.get(), target, speed).SetEase(eas).OnComplete([this] {
    // Bound to this component, so the call is dropped once the component is destroyed.
    Tweens::DelayedCall(timeDelay, [this] { SwingBack(); }).SetTarget(this);
  });
}

void RoationOnject::SwingBack() {
  if (!objectRotation) return;
  Tweens::Rotate(objectRotation.get(), startRot, speed).SetEase(eas).OnComplete([this] {
    Tweens::DelayedCall(timeDelay, [this] { Rotate(); }).SetTarget(this);
  });
}
