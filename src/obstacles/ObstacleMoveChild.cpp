/*
 * Records where each object stands and where it should slide to, then one endless coroutine sends
 * them all out and all back, starting a tween every 0.1 seconds. Moves indexes movesOb, vtStart
 * and vtEnd together, so the three lists must keep the same length and order.
 */
#include "obstacles/ObstacleMoveChild.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;

void ObstacleMoveChild::Start() {
  bool missing = movesOb.empty();
  for (const auto& o : movesOb) missing = missing || !o;
  if (missing) {
    engine::Log::Error("ObstacleMoveChild on '{}': movesOb is empty or names a missing object; it does nothing",
                       gameObject()->name());
    return;
  }
  delay = engine::WaitForSeconds(timeMove + 0.5f);
  for (const auto& o : movesOb) {
    const engine::Vec3 p = o->transform()->position();
    vtStart.push_back(p);
    vtEnd.push_back(p + vtDistacne);
  }
  StartCoroutine(Moves());
}

void ObstacleMoveChild::VisitRefs(engine::RefVisitor& v) { v(movesOb); }

// One cycle after another, for as long as the trap lives.
engine::Coroutine ObstacleMoveChild::Moves() {
  for (;;) {
    for (size_t i = 0; i < movesOb.size(); ++i) {
      Move(movesOb[i].get(), vtEnd[i], timeMove);
      co_await engine::WaitForSeconds(0.1);
    }
    // With three objects and timeMove 0.2, outward slides start at 0, 0.1 and 0.2 and the first
    // return at 0.7, after the last arrival at 0.4.
    co_await engine::WaitForSeconds(timeMove + 0.2f);
    for (size_t i = 0; i < movesOb.size(); ++i) {
      Move(movesOb[i].get(), vtStart[i], timeMoveBack);
      co_await engine::WaitForSeconds(0.1);
    }
    co_await delay;
  }
}

void ObstacleMoveChild::Move(engine::GameObject* objMove, const engine::Vec3& vtPos, float timeDelay) {
  // An object destroyed with its level part is simply left out.
  if (!objMove) return;
  Tweens::Move(objMove->transform(), vtPos, timeDelay).SetEase(ease);
}
