#include "obstacles/MovePath.h"

#include "common/PoolManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void MovePath::Awake() {
  // Room for the path made now, when the copy is made, not in the race.
  ReservePath();
}

void MovePath::ReservePath() { vtMove.reserve(points.size()); }

void MovePath::Start() {
  isSetPos = false;
  if (isStart) MoveFollowPath(true);
}

bool MovePath::CheckData() {
  const char* fault = nullptr;
  if (points.empty()) {
    fault = "points is empty";
  } else {
    for (const auto& p : points)
      if (!p) fault = "a marker in points is missing";
  }
  if (!fault && isRandomMaterial) {
    if (materials.empty())
      fault = "isRandomMaterial is set but materials is empty";
    else if (!mesh)
      fault = "isRandomMaterial is set but mesh is not set";
  }
  if (!fault) return true;
  if (!reported_) engine::Log::Error("MovePath on {}: {}", gameObject()->name(), fault);
  reported_ = true;
  return false;
}

void MovePath::RandomMaterial() {
  if (materials.empty() || !mesh) return;
  int i = engine::Random::Range(0, int(materials.size()));
  mesh->materials(materials[size_t(i)].materials);
}

void MovePath::SetPointMove() {
  if (isSetPos) return;
  // Read afresh every pass: the markers go wherever the template now stands.
  vtMove.clear();
  for (const auto& p : points)
    if (p) vtMove.push_back(p->transform()->position());
}

void MovePath::MoveFollowPath(bool isLoop) {
  if (!CheckData()) return;
  if (isRandomMaterial) RandomMaterial();
  SetPointMove();
  if (vtMove.empty()) return;  // only with isSetPos and a path never built
  transform()->position(vtMove.front());
  engine::PathOptions options;
  options.resolution = kPathResolution;
  Tweens::Path(transform(), vtMove, timeMove, options).SetEase(easeMove).OnComplete([this, isLoop] {
    EndPass(isLoop);
  });
}

void MovePath::EndPass(bool loop) {
  if (loop) {
    Tweens::DelayedCall(kLoopRest, [this] { MoveFollowPath(true); }).SetTarget(this);
    return;
  }
  engine::Log::Info("destroy");
  // The mover sits one level under the root of its spawned copy; a mover
  // spawned on its own is its own root.
  engine::GameObject* root = gameObject()->parent() ? gameObject()->parent() : gameObject();
  GameCommon::PoolManager::Recycle(root);
}
