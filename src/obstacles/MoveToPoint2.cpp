/*
 * Move and Back take turns through tween completions and delayed calls, sharing moveStart so that
 * the return leg ends where the cycle began.
 */
#include "obstacles/MoveToPoint2.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void MoveToPoint2::Start() {
  if (!isStart) return;
  Tweens::DelayedCall(delayStart, [this] { Move(isLoop); }).SetTarget(this);
}

void MoveToPoint2::Move(bool loop) {
  if (!pointTarget) {
    if (!reported_) engine::Log::Error("MoveToPoint2 on {}: pointTarget is not set", gameObject()->name());
    reported_ = true;
    // No later call is scheduled from here, so a missing marker ends the cycles until Move is
    // called again.
    return;
  }
  moveStart = transform()->position();
  moveEnd = pointTarget->transform()->position();
  Tweens::Move(transform(), moveEnd, speed).SetEase(ease).OnComplete([this, loop] {
    Tweens::DelayedCall(timeDelayBack, [this, loop] { Back(loop); }).SetTarget(this);
  });
}

void MoveToPoint2::Back(bool loop) {
  Tweens::Move(transform(), moveStart, speedBack).SetEase(easeBack).OnComplete([this, loop] {
    // The value handed to Move decides this, not the current isLoop.
    if (!loop) return;
    Tweens::DelayedCall(delayLoop, [this, loop] { Move(loop); }).SetTarget(this);
  });
}
