/*
 * Checks the list once, then a coroutine starts one swinger, waits timeDelay seconds and moves to
 * the next; at the default 0.5 the third starts about one second in. It ends after the last,
 * leaving the swings to run themselves.
 */
#include "obstacles/RotationChild.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "obstacles/RotationToAngle.h"

void RotationChild::Start() {
  bool missing = objRotate.empty();
  for (const auto& r : objRotate) missing = missing || !r;
  if (missing) {
    engine::Log::Error("RotationChild on '{}': objRotate is empty or names a missing swinger; it does nothing",
                       gameObject()->name());
    return;
  }
  wait = engine::WaitForSeconds(timeDelay);
  StartCoroutine(RotateChild());
}

void RotationChild::VisitRefs(engine::RefVisitor& v) { v(objRotate); }

engine::Coroutine RotationChild::RotateChild() {
  // Rotate is virtual on RotationToAngle: an Obstacle33 entry runs its own swing.
  for (const auto& r : objRotate) {
    if (r) r->Rotate();
    co_await wait;
  }
}
