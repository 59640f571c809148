/*
 * Move and Back schedule each other from their tweens' completion callbacks, so no leg begins
 * before the last has ended.
 */
#include "obstacles/MoveObject.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void MoveObject::Start() {
  if (!isStart) return;
  // The loop flag is read when the call fires, not now.
  Tweens::DelayedCall(delayStart, [this] { Move(isLoop); }).SetTarget(this);
}

void MoveObject::Move(bool loop) {
  moveStart = transform()->position();
  moveEnd = moveStart + distanceMove;
  // The callbacks carry loop by value, so clearing isLoop during a cycle does not end a run that
  // is already looping.
  Tweens::Move(transform(), moveEnd, speed).SetEase(ease).OnComplete([this, loop] {
    Tweens::DelayedCall(timeDelay, [this, loop] { Back(loop); }).SetTarget(this);
  });
}

void MoveObject::Back(bool loop) {
  Tweens::Move(transform(), moveStart, speedBack).SetEase(ease).OnComplete([this, loop] {
    if (!loop) return;
    Tweens::DelayedCall(timeDelay, [this, loop] { Move(loop); }).SetTarget(this);
  });
}
