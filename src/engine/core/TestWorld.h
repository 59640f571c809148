// A tiny world for tests and tools: a fresh engine, frames on the virtual
// clock, and stepping by seconds.
#pragma once

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class TestWorld {
 public:
  TestWorld() { Runtime::Reset(); }
  ~TestWorld() { Runtime::Reset(); }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  /// Runs n frames of `frameSeconds` each.
  void Frames(int n, double frameSeconds = Time::kHeadlessFrame) {
    for (int i = 0; i < n; ++i) Runtime::Frame(frameSeconds);
  }
  /// Runs frames of 1/60 s until `seconds` of real time have passed.
  void Seconds(double seconds) { Frames(int(std::ceil(seconds / Time::kHeadlessFrame - 1e-6))); }
};

}  // namespace engine
