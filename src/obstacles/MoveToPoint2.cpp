/*
 * Moves the object to pointTarget and back, with separate easing and waiting times for the two
 * ends. Start schedules Move, which records both positions and runs kCycle; its next step
 * re-enters Move with the same loop flag.
 */
#include "obstacles/MoveToPoint2.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

namespace {
const TweenCycle<MoveToPoint2>::Steps kCycle{
    .go = [](MoveToPoint2& m) { return Tweens::Move(m.transform(), m.moveEnd, m.speed).SetEase(m.ease); },
    .hold = [](MoveToPoint2& m) { return m.timeDelayBack; },
    .back = [](MoveToPoint2& m) { return Tweens::Move(m.transform(), m.moveStart, m.speedBack).SetEase(m.easeBack); },
    .rest = [](MoveToPoint2& m) { return m.delayLoop; },
    .next = [](MoveToPoint2& m, bool loop) { m.Move(loop); },
};
}  // namespace

void MoveToPoint2::Start() {
  if (!isStart) return;
  Tweens::DelayedCall(delayStart, [this] { Move(isLoop); }).SetTarget(this);
}

void MoveToPoint2::Move(bool loop) {
  if (!pointTarget) {
    if (!reported_) engine::Log::Error("MoveToPoint2 on {}: pointTarget is not set", gameObject()->name());
    reported_ = true;
    return;
  }
  // The start is taken from the object's present position, so these two lines must come before
  // Run, whose steps read them.
  moveStart = transform()->position();
  moveEnd = pointTarget->transform()->position();
  cycle_.Run(*this, kCycle, loop);
}
