/*
 * Scales a transform by distanceScale and back through chained tweens: Move ends in a delayed
 * Back, which stops or schedules Move again. The loop flag is passed from callback to callback, so
 * changing isLoop does not affect a chain already running.
 */
#include "obstacles/ScaleObject.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void ScaleObject::Awake() {
  scaleStart = transform()->localScale();
  scaleEnd = scaleStart + distanceScale;
}

void ScaleObject::Start() {
  if (!isStart) return;
  Tweens::DelayedCall(delayStart, [this] { Move(isLoop); }).SetTarget(this);
}

void ScaleObject::Move(bool loop) {
  Tweens::Scale(transform(), scaleEnd, speed).SetEase(ease).OnComplete([this, loop] {
    Tweens::DelayedCall(timeDelay, [this, loop] { Back(loop); }).SetTarget(this);
  });
}

void ScaleObject::Back(bool loop) {
  Tweens::Scale(transform(), scaleStart, speedBack).SetEase(ease).OnComplete([this, loop] {
    if (!loop) return;
    Tweens::DelayedCall(timeDelay, [this, loop] { Move(loop); }).SetTarget(this);
  });
}
