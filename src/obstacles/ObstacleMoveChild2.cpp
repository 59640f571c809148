/*
 * Validates its movers at the start, then walks the list once in a coroutine, calling Move(true)
 * and pausing timeDelay seconds after each. A mover destroyed meanwhile is skipped but still costs
 * its pause, so later ones keep their time.
 */
#include "obstacles/ObstacleMoveChild2.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "obstacles/MoveToPoint.h"

void ObstacleMoveChild2::Start() {
  bool missing = objMove.empty();
  for (const auto& m : objMove) missing = missing || !m;
  if (missing) {
    engine::Log::Error("ObstacleMoveChild2 on '{}': objMove is empty or names a missing mover; it does nothing",
                       gameObject()->name());
    return;
  }
  wait = engine::WaitForSeconds(timeDelay);
  StartCoroutine(StartMove());
}

void ObstacleMoveChild2::VisitRefs(engine::RefVisitor& v) { v(objMove); }

engine::Coroutine ObstacleMoveChild2::StartMove() {
  for (const auto& m : objMove) {
    if (m) m->Move(true);
    co_await wait;
  }
}
