/*
 * Moves the object to pointTarget and back, with the same ease and the same timeDelay at both
 * ends. Start schedules Move, which records the two ends and runs kCycle; the next step passes the
 * loop flag back into Move.
 */
#include "obstacles/MoveToPoint.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

namespace {
const TweenCycle<MoveToPoint>::Steps kCycle{
    .go = [](MoveToPoint& m) { return Tweens::Move(m.transform(), m.moveEnd, m.speed).SetEase(m.ease); },
    .hold = [](MoveToPoint& m) { return m.timeDelay; },
    .back = [](MoveToPoint& m) { return Tweens::Move(m.transform(), m.moveStart, m.speedBack).SetEase(m.ease); },
    .rest = [](MoveToPoint& m) { return m.timeDelay; },
    .next = [](MoveToPoint& m, bool loop) { m.Move(loop); },
};
}  // namespace

void MoveToPoint::Start() {
  if (!isStart) return;
  // isLoop is read when the delayed call fires, so a change made during delayStart still counts.
  Tweens::DelayedCall(delayStart, [this] { Move(isLoop); }).SetTarget(this);
}

void MoveToPoint::Move(bool loop) {
  if (!pointTarget) {
    // A template without its marker stays where it is; one line is enough.
    if (!reported_) engine::Log::Error("MoveToPoint on {}: pointTarget is not set", gameObject()->name());
    reported_ = true;
    return;
  }
  moveStart = transform()->position();
  moveEnd = pointTarget->transform()->position();
  cycle_.Run(*this, kCycle, loop);
}
