#include "obstacles/Obstacle33.h"

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;
using engine::Log;

void Obstacle33::VisitRefs(engine::RefVisitor& v) {
  RotationToAngle::VisitRefs(v);
  v(wheel);
  v(parentWheel);
}

void Obstacle33::Rotate() {
  if (!ReadCycleEnds()) return;
  // Counted in real time, like every delayed call: a pause during the
  // outward swing lets the wheel go before the hammer has come halfway.
  Tweens::DelayedCall(speed * 0.5f, [this] { CreatWheel(); }).SetTarget(this);
  Tweens::Rotate(objectRotation.get(), target, speed).SetEase(eas).OnComplete([this] {
    Tweens::DelayedCall(timeDelay, [this] { SwingBack(); }).SetTarget(this);
  });
}

void Obstacle33::SwingBack() {
  if (!objectRotation) return;
  Tweens::Rotate(objectRotation.get(), startRot, speed).SetEase(eas).OnComplete([this] {
    if (!isLoop) return;
    Tweens::DelayedCall(delayLoop, [this] { Rotate(); }).SetTarget(this);
  });
}

bool Obstacle33::WheelOk() {
  // Filled in with the path follower.
  if (!wheelReported_) {
    wheelReported_ = true;
    Log::Warning("{}: Obstacle33 cannot release its wheel yet", gameObject()->name());
  }
  return false;
}

void Obstacle33::CreatWheel() {
  if (!WheelOk()) return;
}
