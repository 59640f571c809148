/*
 * Walks the object through points one tween at a time. Update begins a leg only while isMoving is
 * false, and the leg's completion callback advances indexPoint and clears the flag for the next
 * Update.
 */
#include "obstacles/MoveFollowPoint.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void MoveFollowPoint::Start() {
  indexPoint = 0;
  isMoving = !isStart;
  if (points.empty()) engine::Log::Error("MoveFollowPoint on {}: points is empty", gameObject()->name());
}

void MoveFollowPoint::Move() { isMoving = false; }

void MoveFollowPoint::Update() {
  if (isMoving || indexPoint >= int(points.size())) return;
  const auto& target = points[size_t(indexPoint)];
  if (!target) {
    // A lost waypoint stops the tour where it is rather than jumping past it.
    if (!reported_)
      engine::Log::Error("MoveFollowPoint on {}: waypoint {} is missing", gameObject()->name(), indexPoint);
    reported_ = true;
    return;
  }
  isMoving = true;
  engine::Vec3 goal = target->transform()->position();
  // At a speed of 0.5, a leg of 4 units lasts 2 seconds.
  duration = speed * glm::distance(goal, transform()->position());
  Tweens::Move(transform(), goal, duration).SetEase(ease).OnComplete([this] {
    isMoving = false;
    ++indexPoint;
    // Without loop the index stays at points.size(), and the check at the top of Update then ends
    // the tour.
    if (loop && indexPoint >= int(points.size())) indexPoint = 0;
  });
}
