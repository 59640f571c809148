// Shared helpers of the mover tests: the watched values and the mover world.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MillisecondWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/TestWorld.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace movers_test {

using engine::Vec3;

/// The value a test watches (a world position or a local scale) and its two ends.
struct Probe {
  std::function<Vec3()> value;
  Vec3 start{0.0f};
  Vec3 goal{0.0f};
};

inline Probe PositionProbe(engine::GameObject* g, Vec3 start, Vec3 goal) {
  return {[g] { return g->transform()->position(); }, start, goal};
}

using ::Trace;

struct MoversWorld : MillisecondWorld {
  static constexpr float kEps = 1e-4f;
  // The default ease creeps up on its goal: a coarse threshold would see
  // an arrival milliseconds early.
  static constexpr float kTraceEps = 2e-6f;

  static engine::GameObject* Obj(const std::string& name, Vec3 pos, engine::GameObject* parent = nullptr) {
    engine::GameObject* g = engine::GameObject::Create(name, parent);
    g->transform()->position(pos);
    return g;
  }

  /// Runs `seconds`, noting every frame at which the probe left or reached an end.
  Trace Record(const Probe& p, double seconds) {
    auto at = [](Vec3 a, Vec3 b) { return glm::distance(a, b) < kTraceEps; };
    return Watch(
        seconds, [&] { return at(p.value(), p.start); }, [&] { return at(p.value(), p.goal); });
  }

  static bool Near(Vec3 a, Vec3 b) { return glm::distance(a, b) < kEps; }
};

}  // namespace movers_test
