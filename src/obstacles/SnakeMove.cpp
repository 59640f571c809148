/*
 * Runs a cycle of shake, move to a marker, hold and return as a chain of tween callbacks.
 * ShakeMove leads to Move, Move to Back, and Back to ShakeMove again while isLoop is set. The
 * marker is checked before the shake and again before the move, since it may vanish in between.
 */
#include "obstacles/SnakeMove.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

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
  // Both ends are read afresh each cycle, so a marker that has moved is followed.
  moveStart = transform()->position();
  moveEnd = pointTarget->transform()->position();
  Tweens::Move(transform(), moveEnd, speed).SetEase(ease).OnComplete([this] {
    Tweens::DelayedCall(timeDelayBack, [this] { Back(); }).SetTarget(this);
  });
}

void SnakeMove::Back() {
  Tweens::Move(transform(), moveStart, speedBack).SetEase(easeBack).OnComplete([this] {
    // Read at the end of the return, so clearing isLoop lets the current cycle finish first.
    if (!isLoop) return;
    float rest = engine::Random::Range(kRestMin, kRestMax);
    Tweens::DelayedCall(rest, [this] { ShakeMove(); }).SetTarget(this);
  });
}
