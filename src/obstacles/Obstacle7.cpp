/*
 * Checks its list once at the start, then a coroutine calls Rotate on one entry, waits timeDelay
 * seconds and goes on; at the default gap of 0.1 the fourth swinger starts about 0.3 seconds after
 * the first.
 */
#include "obstacles/Obstacle7.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "obstacles/RoationOnject.h"

void Obstacle7::Start() {
  bool missing = rotations.empty();
  for (const auto& r : rotations) missing = missing || !r;
  if (missing) {
    engine::Log::Error("Obstacle7 on '{}': rotations is empty or names a missing swinger; it does nothing",
                       gameObject()->name());
    return;
  }
  delay = engine::WaitForSeconds(timeDelay);
  StartCoroutine(ActiveRotation());
}

void Obstacle7::VisitRefs(engine::RefVisitor& v) { v(rotations); }

engine::Coroutine Obstacle7::ActiveRotation() {
  for (const auto& r : rotations) {
    if (r) r->Rotate();
    co_await delay;
  }
}
