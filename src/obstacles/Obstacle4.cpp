#include "obstacles/Obstacle4.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void Obstacle4::Start() {
  // Every pillar must exist: the heights come from the first one and a
  // missing one further down would leave a gap that never moves.
  bool missing = movesOb.empty();
  for (const auto& o : movesOb) missing = missing || !o;
  if (missing) {
    engine::Log::Error("Obstacle4 on '{}': movesOb is empty or names a missing object; it does nothing",
                       gameObject()->name());
    return;
  }
  delay = engine::WaitForSeconds(timeMove + 0.5f);
  yStart = movesOb[0]->transform()->position().y;
  yEnd = yStart + yDistance;
  StartCoroutine(Moves());
}

void Obstacle4::VisitRefs(engine::RefVisitor& v) { v(movesOb); }

// One cycle after another, for as long as the trap lives.
engine::Coroutine Obstacle4::Moves() {
  for (;;) {
    for (const auto& o : movesOb) {
      if (o) Tweens::MoveY(o->transform(), yEnd, 5.0f * timeMove);
      co_await engine::WaitForSeconds(0.1);
    }
    co_await engine::WaitForSeconds(0.2f + 5.0f * timeMove);
    for (const auto& o : movesOb)
      if (o) Tweens::MoveY(o->transform(), yStart, timeMove);
    co_await delay;
  }
}
