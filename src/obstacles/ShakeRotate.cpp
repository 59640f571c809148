#include "obstacles/ShakeRotate.h"

#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void ShakeRotate::Start() {
  if (!objectRotation) objectRotation = transform();
  startRot = objectRotation->eulerAngles();
  target = startRot + anglesRotation;
  // The flag is read when the call fires, so a sequencer may change it first.
  if (isPlayStart) Tweens::DelayedCall(timeDelayStart, [this] { ShakeRotation(isLoop, {}); }).SetTarget(this);
}

void ShakeRotate::VisitRefs(engine::RefVisitor& v) { v(objectRotation); }

void ShakeRotate::ShakeRotation(bool loop, engine::Action actionComplete) {
  isLoop = loop;
  // The shake is on this object, the swing on objectRotation: a pendulum
  // shivers its frame while the arm hangs still. No fade-out: it shakes hard
  // to the very end.
  afterShake_ = std::move(actionComplete);
  Tweens::ShakeRotation(transform(), timeShake, strengtShake, 10, 90.0f, false).OnComplete([this, loop] {
    if (loop) {
      Swing(loop);
    } else if (afterShake_) {
      const engine::Action done = std::move(afterShake_);
      afterShake_ = nullptr;
      done();
    }
  });
}

void ShakeRotate::Swing(bool loop) {
  if (!objectRotation) return;
  Tweens::Rotate(objectRotation.get(), target, timeRote).SetEase(eas).OnComplete([this, loop] {
    Tweens::DelayedCall(timeDelayRoteBack, [this, loop] {
      if (!objectRotation) return;
      Tweens::Rotate(objectRotation.get(), startRot, timeRoteBack).SetEase(eas).OnComplete([this, loop] {
        const float rest = engine::Random::Range(kRestMin, kRestMax);
        Tweens::DelayedCall(rest, [this, loop] { ShakeRotation(loop, {}); }).SetTarget(this);
      });
    }).SetTarget(this);
  });
}
