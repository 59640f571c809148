/*
 * Move records both ends of the trip and starts the outward leg; Back uses the recorded start for
 * the return. The two alternate through delayed calls while the loop argument is true.
 */
#include "obstacles/MoveToPoint.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void MoveToPoint::Start() {
  if (!isStart) return;
  Tweens::DelayedCall(delayStart, [this] { Move(isLoop); }).SetTarget(this);
}

void MoveToPoint::Move(bool loop) {
  if (!pointTarget) {
    // A template without its marker stays where it is; one line is enough.
    if (!reported_) engine::Log::Error("MoveToPoint on {}: pointTarget is not set", gameObject()->name());
    // Returning here schedules nothing, so a marker lost between cycles also ends the looping, and
    // the object rests at its start.
    reported_ = true;
    return;
  }
  moveStart = transform()->position();
  moveEnd = pointTarget->transform()->position();
  Tweens::Move(transform(), moveEnd, speed).SetEase(ease).OnComplete([this, loop] {
    Tweens::DelayedCall(timeDelay, [this, loop] { Back(loop); }).SetTarget(this);
  });
}

void MoveToPoint::Back(bool loop) {
  Tweens::Move(transform(), moveStart, speedBack).SetEase(ease).OnComplete([this, loop] {
    if (!loop) return;
    Tweens::DelayedCall(timeDelay, [this, loop] { Move(loop); }).SetTarget(this);
  });
}
