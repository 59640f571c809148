#include "obstacles/Obstacle33.h"

#include "common/PoolManager.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "obstacles/MovePath.h"

namespace Tweens = engine::Tweens;
using engine::Log;

void Obstacle33::VisitRefs(engine::RefVisitor& v) {
  RotationToAngle::VisitRefs(v);
  v(wheel);
  v(parentWheel);
}

void Obstacle33::SwingBack() {
  if (!objectRotation) return;
  Tweens::Rotate(objectRotation.get(), startRot, speed).SetEase(eas).OnComplete([this] {
    if (!isLoop) return;
    Tweens::DelayedCall(delayLoop, [this] { Rotate(); }).SetTarget(this);
  });
}

bool Obstacle33::WheelOk() {
  const char* fault = nullptr;
  if (!wheel) {
    fault = "no wheel template";
  } else if (wheel->children().empty()) {
    fault = "the wheel template has no child";
  } else {
    const MovePath* path = wheel->children().front()->GetComponent<MovePath>();
    if (!path)
      fault = "the wheel template's first child has no MovePath";
    else if (path->points.empty())
      fault = "the wheel's MovePath has no points";
  }
  if (!fault) return true;
  if (!wheelReported_) {
    wheelReported_ = true;
    Log::Error("{}: Obstacle33 stays still: {}", gameObject()->name(), fault);
  }
  return false;
}

void Obstacle33::Awake() {
  // A broken wheel stops the whole trap: a hammer swinging at nothing
  // would read as a bug to the player.
  if (!WheelOk()) return;
  // Two copies cover a wheel still rolling while the next is released.
  GameCommon::PoolManager::CreatePool(wheel.get(), 2);
  std::vector<engine::GameObject*> stored;
  for (engine::GameObject* copy : GameCommon::PoolManager::GetPooled(wheel.get(), stored, false)) {
    if (!copy || copy->children().empty()) continue;
    if (MovePath* path = copy->children().front()->GetComponent<MovePath>()) path->ReservePath();
  }
  RotationToAngle::Awake();
}

void Obstacle33::Rotate() {
  if (!WheelOk()) return;
  if (!ReadCycleEnds()) return;
  // Counted in real time, like every delayed call: a pause during the
  // outward swing lets the wheel go before the hammer has come halfway.
  Tweens::DelayedCall(speed * 0.5f, [this] { CreatWheel(); }).SetTarget(this);
  Tweens::Rotate(objectRotation.get(), target, speed).SetEase(eas).OnComplete([this] {
    Tweens::DelayedCall(timeDelay, [this] { SwingBack(); }).SetTarget(this);
  });
}

void Obstacle33::CreatWheel() {
  if (!WheelOk()) return;
  engine::GameObject* parent = parentWheel ? parentWheel.get() : gameObject();
  engine::GameObject* copy = GameCommon::PoolManager::Spawn(wheel.get(), parent, engine::Vec3(0.0f));
  if (!copy || copy->children().empty()) return;
  if (MovePath* path = copy->children().front()->GetComponent<MovePath>()) path->MoveFollowPath(false);
}
