/*
 * One cycle is a chain of callbacks: the move out, the shake, a hold, then Back, which may
 * schedule Move again. Each step is started by the end of the one before, so a step that never
 * completes ends the chain.
 */
#include "obstacles/MoveShake.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void MoveShake::Start() {
  if (!isStart) return;
  Tweens::DelayedCall(delayStart, [this] { Move(); }).SetTarget(this);
}

// With the default fields and normal game speed a cycle takes 1 + 0.5 + 0.05 + 2 = 3.55 seconds.
void MoveShake::Move() {
  if (!pointTarget) {
    if (!reported_) engine::Log::Error("MoveShake on {}: pointTarget is not set", gameObject()->name());
    reported_ = true;
    return;
  }
  moveStart = transform()->position();
  moveEnd = pointTarget->transform()->position();
  Tweens::Move(transform(), moveEnd, speed).SetEase(ease).OnComplete([this] {
    // The shake fades out and ends where it began, so the hold starts at the goal.
    Tweens::ShakePosition(transform(), timeShake, strengShake, 10, 90.0f, false, true)
        .SetEase(easeShake)
        .OnComplete([this] { Tweens::DelayedCall(timeDelayBack, [this] { Back(); }).SetTarget(this); });
  });
}

void MoveShake::Back() {
  Tweens::Move(transform(), moveStart, speedBack).SetEase(easeBack).OnComplete([this] {
    if (!isLoop) return;
    Tweens::DelayedCall(delayLoop, [this] { Move(); }).SetTarget(this);
  });
}
