/*
 * Shuttles the object between where it stands and that position plus distanceMove. Start schedules
 * Move, which fixes both ends and runs kCycle, whose next step calls Move again.
 */
#include "obstacles/MoveObject.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

namespace {
const TweenCycle<MoveObject>::Steps kCycle{
    .go = [](MoveObject& m) { return Tweens::Move(m.transform(), m.moveEnd, m.speed).SetEase(m.ease); },
    .hold = [](MoveObject& m) { return m.timeDelay; },
    .back = [](MoveObject& m) { return Tweens::Move(m.transform(), m.moveStart, m.speedBack).SetEase(m.ease); },
    .rest = [](MoveObject& m) { return m.timeDelay; },
    .next = [](MoveObject& m, bool loop) { m.Move(loop); },
};
}  // namespace

void MoveObject::Start() {
  if (!isStart) return;
  // The loop flag is read when the call fires, not now.
  Tweens::DelayedCall(delayStart, [this] { Move(isLoop); }).SetTarget(this);
}

void MoveObject::Move(bool loop) {
  // Set both ends before Run, as the steps read them: from x = 2, a distanceMove of 3 gives a goal
  // of 5.
  moveStart = transform()->position();
  moveEnd = moveStart + distanceMove;
  cycle_.Run(*this, kCycle, loop);
}
