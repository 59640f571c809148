/*
 * Checks the whole list, then starts the movers from a coroutine, timeDelay apart: at 0.1 the
 * third starts about 0.2 seconds after the first.
 */
#include "obstacles/Obstacle12.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "obstacles/MoveObject.h"

void Obstacle12::Start() {
  bool missing = moveObjs.empty();
  for (const auto& m : moveObjs) missing = missing || !m;
  if (missing) {
    engine::Log::Error("Obstacle12 on '{}': moveObjs is empty or names a missing mover; it does nothing",
                       gameObject()->name());
    return;
  }
  StartCoroutine(Move());
}

void Obstacle12::VisitRefs(engine::RefVisitor& v) { v(moveObjs); }

engine::Coroutine Obstacle12::Move() {
  for (const auto& m : moveObjs) {
    // Start checked the list before the waits, so each reference is tested again at its turn.
    if (m) m->Move(true);
    co_await engine::WaitForSeconds(timeDelay);
  }
}
