// A fresh engine stepped on the headless clock, with helpers to build small
// sequencer rigs in the scene and to watch when an object starts to move.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace seqtest {

using engine::GameObject;
using engine::Vec3;

struct SequencersTest : ::testing::Test {
  engine::TestWorld world;
  engine::LogCapture log;

  void TearDown() override { engine::Time::timeScale(1.0f); }

  GameObject* Make(const std::string& name, Vec3 pos = Vec3(0.0f), GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->position(pos);
    return g;
  }

  /// Runs frames until `done` holds or `limit` seconds of real time have
  /// passed; returns the game time at which it held (-1 if never).
  template <class F>
  double RunUntil(F done, double limit) {
    const double end = engine::Time::unscaledTimeAsDouble() + limit;
    while (engine::Time::unscaledTimeAsDouble() < end) {
      world.Frames(1);
      if (done()) return engine::Time::timeAsDouble();
    }
    return -1.0;
  }

  /// Times (from now) at which each object first leaves the place it has
  /// now, stepping up to `limit` seconds of real time. Game time unless
  /// `real`; `hook` runs before every frame with the real seconds elapsed.
  /// An object that never moves keeps -1.
  std::vector<double> FirstMoves(const std::vector<GameObject*>& objs, double limit, bool real = false,
                                 const std::function<void(double)>& hook = {}) {
    std::vector<Vec3> at;
    std::vector<engine::Quat> rot;
    std::vector<Vec3> scale;
    for (GameObject* g : objs) {
      at.push_back(g->transform()->position());
      rot.push_back(g->transform()->rotation());
      scale.push_back(g->transform()->localScale());
    }
    std::vector<double> first(objs.size(), -1.0);
    auto now = [real] { return real ? engine::Time::unscaledTimeAsDouble() : engine::Time::timeAsDouble(); };
    const double t0 = now();
    const double r0 = engine::Time::unscaledTimeAsDouble();
    const double end = r0 + limit;
    while (engine::Time::unscaledTimeAsDouble() < end - 1e-9) {
      if (hook) hook(engine::Time::unscaledTimeAsDouble() - r0);
      world.Frames(1);
      for (size_t i = 0; i < objs.size(); ++i) {
        if (first[i] >= 0.0) continue;
        const auto* t = objs[i]->transform();
        const bool moved = glm::length(t->position() - at[i]) > 1e-4f ||
                           std::abs(glm::dot(t->rotation(), rot[i])) < 1.0f - 1e-7f ||
                           glm::length(t->localScale() - scale[i]) > 1e-4f;
        // The frame in which a tween starts may still show its start value:
        // count from the frame before the first visible change.
        if (moved) first[i] = now() - t0 - engine::Time::kHeadlessFrame;
      }
    }
    return first;
  }
};

/// One frame of slack on each side of a time read from the frame loop.
inline constexpr double kFrameSlack = 1.5 * engine::Time::kHeadlessFrame;

/// A time reached through `waits` routine waits: never early, and at most
/// one frame late per wait (a wait ends at the first frame at or after its
/// end, and float durations sit a hair above the frame sums).
inline ::testing::AssertionResult AfterWaits(double actual, double expected, int waits) {
  const double f = engine::Time::kHeadlessFrame;
  if (actual >= expected - 1.01 * f && actual <= expected + (waits + 1.01) * f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within [" << expected - f << ", "
                                       << expected + (waits + 1) * f << "]";
}

}  // namespace seqtest
