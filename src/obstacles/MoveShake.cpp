/*
 * Sends the object to pointTarget, shakes it there and brings it back. Start schedules Move, which
 * stores both ends for the steps of kCycle to read. The next step calls Move again, so the
 * following cycle looks up the marker's position anew.
 */
#include "obstacles/MoveShake.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

namespace {
const TweenCycle<MoveShake>::Steps kCycle{
    .go = [](MoveShake& m) { return Tweens::Move(m.transform(), m.moveEnd, m.speed).SetEase(m.ease); },
    // The shake fades out and ends where it began, so the hold starts at the goal.
    .atGoal =
        [](MoveShake& m) {
          return Tweens::ShakePosition(m.transform(), m.timeShake, m.strengShake, 10, 90.0f, false, true)
              .SetEase(m.easeShake);
        },
    .hold = [](MoveShake& m) { return m.timeDelayBack; },
    .back = [](MoveShake& m) { return Tweens::Move(m.transform(), m.moveStart, m.speedBack).SetEase(m.easeBack); },
    .again = [](MoveShake& m, bool) { return m.isLoop; },
    .rest = [](MoveShake& m) { return m.delayLoop; },
    .next = [](MoveShake& m, bool) { m.Move(); },
};
}  // namespace

void MoveShake::Start() {
  if (!isStart) return;
  Tweens::DelayedCall(delayStart, [this] { Move(); }).SetTarget(this);
}

void MoveShake::Move() {
  if (!pointTarget) {
    if (!reported_) engine::Log::Error("MoveShake on {}: pointTarget is not set", gameObject()->name());
    // Later calls still return early but add no further log line.
    reported_ = true;
    return;
  }
  moveStart = transform()->position();
  moveEnd = pointTarget->transform()->position();
  // Run is given true whatever isLoop holds, because the again step reads the field itself.
  cycle_.Run(*this, kCycle, true);
}
