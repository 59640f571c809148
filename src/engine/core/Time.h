// Game and real clocks. Game (scaled) time drives fixed steps, game-time
// waits and tweens; time scale 0 stops all of them. The unscaled clock drives
// real-time delays. Headless runs use a virtual clock advanced by a fixed
// frame time and never sleep.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  /// Seconds of game time since start; inside FixedUpdate, the fixed clock.
  static float time();
  static double timeAsDouble();
  /// Game-time length of the current frame; inside FixedUpdate, fixedDeltaTime().
  static float deltaTime();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float unscaledDeltaTime();
  static float fixedDeltaTime() { return kFixedStep; }
  static float fixedTime();
  static float timeScale();
  static void timeScale(float s);
  static uint64_t frameCount();
  static uint64_t fixedStepCount();
  static bool inFixedStep();

  static constexpr float kFixedStep = 0.02f;
  static constexpr int kMaxFixedStepsPerFrame = 5;
  static constexpr double kHeadlessFrame = 1.0 / 60.0;
};

/// The frame loop's access to the clocks.
class TimeControl {
 public:
  static void Reset();
  /// Starts a frame lasting realSeconds of real time; returns how many fixed steps it runs.
  static int BeginFrame(double realSeconds);
  static void BeginFixedStep();
  static void EndFixedStep();
};

}  // namespace engine
