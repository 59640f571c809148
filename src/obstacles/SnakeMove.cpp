/*
 * Each cycle begins in ShakeMove, whose shake ends by calling Move; Move reads both ends and runs
 * the shared cycle, which comes back to ShakeMove after its rest.
 */
#include "obstacles/SnakeMove.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

namespace {
// The again entry reads isLoop when the return leg ends, so clearing it midway lets the snake get
// home and stop there; the flag passed to Run has no say.
const TweenCycle<SnakeMove>::Steps kCycle{
    .go = [](SnakeMove& m) { return Tweens::Move(m.transform(), m.moveEnd, m.speed).SetEase(m.ease); },
    .hold = [](SnakeMove& m) { return m.timeDelayBack; },
    .back = [](SnakeMove& m) { return Tweens::Move(m.transform(), m.moveStart, m.speedBack).SetEase(m.easeBack); },
    .again = [](SnakeMove& m, bool) { return m.isLoop; },
    .rest = [](SnakeMove&) { return engine::Random::Range(SnakeMove::kRestMin, SnakeMove::kRestMax); },
    .next = [](SnakeMove& m, bool) { m.ShakeMove(); },
};
}  // namespace

void SnakeMove::Start() {
  if (!isStart) return;
  delayStart = float(engine::Random::Range(0, 10));
  Tweens::DelayedCall(delayStart, [this] { ShakeMove(); }).SetTarget(this);
}

bool SnakeMove::CheckTarget() {
  if (pointTarget) return true;
  if (!reported_) engine::Log::Error("SnakeMove on {}: pointTarget is not set", gameObject()->name());
  reported_ = true;
  return false;
}

void SnakeMove::ShakeMove() {
  // Checked before the shake too, so a broken template does not even twitch.
  if (!CheckTarget()) return;
  Tweens::ShakePosition(transform(), timeShake, strengShake, 10, 90.0f, false, true).OnComplete([this] { Move(); });
}

void SnakeMove::Move() {
  if (!CheckTarget()) return;
  // Both ends are read after the shake has finished, so a marker that has moved since the last
  // cycle is followed to its new place.
  moveStart = transform()->position();
  moveEnd = pointTarget->transform()->position();
  cycle_.Run(*this, kCycle, true);
}
