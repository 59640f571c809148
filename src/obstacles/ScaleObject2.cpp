/*
 * Runs a transform through a table of scales and spawns a pooled ball partway. Start checks the
 * data, readies the pool and may begin; ScaleObject plays one step, and its completion moves index
 * on, calls ActionEnd after the second step and schedules what follows. CheckData guards every
 * entry point, and one failure disables the component for good.
 */
#include "obstacles/ScaleObject2.h"

#include "common/PoolManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "obstacles/MovePath.h"

namespace Tweens = engine::Tweens;

namespace {
// Looks only at the ball's first child; a null ball, a childless one or a child without the
// component all give null.
MovePath* BallPath(const engine::GameObject* ball) {
  if (!ball || ball->children().empty()) return nullptr;
  return ball->children().front()->GetComponent<MovePath>();
}
}  // namespace

bool ScaleObject2::CheckData() {
  if (broken_) return false;
  const size_t n = listScale.size();
  const char* problem = nullptr;
  if (n == 0)
    problem = "listScale is empty";
  else if (listTimeScale.size() < n || easeScale.size() < n)
    problem = "listTimeScale or easeScale is shorter than listScale";
  else if (listTimeDelay.size() + 1 < n)
    problem = "listTimeDelay has fewer than one entry less than listScale";
  else if (ballParent && !BallPath(objMove.get()))
    problem = "the first child of the ball objMove carries no MovePath";
  if (!problem) return true;
  engine::Log::Error("ScaleObject2 on '{}': {}; it does nothing", gameObject()->name(), problem);
  broken_ = true;
  return false;
}

void ScaleObject2::Start() {
  if (!CheckData()) return;
  // Balls come back to a pool of their own, so a launcher that runs all race
  // long reuses a handful of copies.
  if (ballParent && objMove) GameCommon::PoolManager::CreatePool(objMove.get(), 0);
  if (isStart) ScaleObject();
}

void ScaleObject2::VisitRefs(engine::RefVisitor& v) {
  v(ballParent);
  v(objMove);
}

void ScaleObject2::ScaleObject() {
  if (!CheckData()) return;
  if (index < 0 || size_t(index) >= listScale.size()) index = 0;
  const size_t i = size_t(index);
  Tweens::Scale(transform(), listScale[i], listTimeScale[i]).SetEase(easeScale[i]).OnComplete([this] {
    index += 1;
    if (index == 2) ActionEnd();
    // index already names the next step, so its rest lies one entry back: after step 0, index is 1
    // and listTimeDelay[0] is waited. Three scales therefore need two rests.
    if (size_t(index) < listScale.size()) {
      Tweens::DelayedCall(listTimeDelay[size_t(index) - 1], [this] { ScaleObject(); }).SetTarget(this);
    } else if (isLoop) {
      index = 0;
      Tweens::DelayedCall(timeDelayLoop, [this] { ScaleObject(); }).SetTarget(this);
    }
  });
}

void ScaleObject2::ActionEnd() {
  if (!ballParent || !CheckData()) return;
  engine::GameObject* ball = GameCommon::PoolManager::Spawn(objMove.get(), ballParent.get(), engine::Vec3(0.0f));
  if (MovePath* path = BallPath(ball)) path->MoveFollowPath(false);
}
