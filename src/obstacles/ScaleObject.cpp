/*
 * Fixes both scales in Awake, then hands the grow, hold, shrink and rest phases to the shared
 * cycle, whose last step calls Move again.
 */
#include "obstacles/ScaleObject.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

namespace {
// With no again entry, the loop flag given to Move decides whether another cycle follows.
// timeDelay serves both as hold and as rest.
const TweenCycle<ScaleObject>::Steps kCycle{
    .go = [](ScaleObject& m) { return Tweens::Scale(m.transform(), m.scaleEnd, m.speed).SetEase(m.ease); },
    .hold = [](ScaleObject& m) { return m.timeDelay; },
    .back = [](ScaleObject& m) { return Tweens::Scale(m.transform(), m.scaleStart, m.speedBack).SetEase(m.ease); },
    .rest = [](ScaleObject& m) { return m.timeDelay; },
    .next = [](ScaleObject& m, bool loop) { m.Move(loop); },
};
}  // namespace

void ScaleObject::Awake() {
  scaleStart = transform()->localScale();
  scaleEnd = scaleStart + distanceScale;
}

void ScaleObject::Start() {
  if (!isStart) return;
  Tweens::DelayedCall(delayStart, [this] { Move(isLoop); }).SetTarget(this);
}

void ScaleObject::Move(bool loop) { cycle_.Run(*this, kCycle, loop); }
