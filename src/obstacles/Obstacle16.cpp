#include "obstacles/Obstacle16.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "obstacles/ShakeRotate.h"

namespace Tweens = engine::Tweens;

void Obstacle16::Start() {
  bool missing = false;
  for (const auto& s : shakerotations) missing = missing || !s;
  if (missing || maxObj < 1) {
    engine::Log::Error("Obstacle16 on '{}': {}; it does nothing", gameObject()->name(),
                       missing ? "shakerotations names a missing shaker" : "maxObj is below 1");
    finished_ = true;
    return;
  }
  // A period picks at most maxObj - 1 (at least one), never more than there are.
  obj.reserve(std::min(shakerotations.size(), size_t(std::max(maxObj - 1, 1))));
  ActiveObject();
}

void Obstacle16::VisitRefs(engine::RefVisitor& v) {
  v(shakerotations);
  v(obj);
}

void Obstacle16::ActiveObject() {
  if (finished_) return;
  if (!RandomShakeRotation()) {
    finished_ = true;
    return;
  }
  // Real time: the periods go on during a pause, the shakes they start wait.
  Tweens::DelayedCall(timeDelay, [this] { ActiveObject(); }).SetTarget(this);
}

bool Obstacle16::RandomShakeRotation() {
  obj.clear();
  // Range excludes its upper bound (1 to maxObj - 1), and gives 1 when maxObj is 1.
  const int count = engine::Random::Range(1, maxObj);
  for (int n = 0; n < count; ++n) {
    if (shakerotations.empty()) return false;
    const int index = engine::Random::Range(0, int(shakerotations.size()));
    engine::Log::Info("{}", index);
    engine::Ref<ShakeRotate> pick = shakerotations[size_t(index)];
    obj.push_back(pick);
    if (pick) pick->ShakeRotation(false, nullptr);
    shakerotations.erase(shakerotations.begin() + index);
  }
  return true;
}
