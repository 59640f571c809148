#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {
struct Clocks {
  double time = 0, unscaled = 0, fixedTime = 0, accumulator = 0;
  double delta = 0, unscaledDelta = 0;
  float scale = 1.0f;
  uint64_t frames = 0, fixedSteps = 0;
  bool inFixed = false;
};
Clocks c;
}  // namespace

float Time::time() { return float(c.inFixed ? c.fixedTime : c.time); }
double Time::timeAsDouble() { return c.inFixed ? c.fixedTime : c.time; }
float Time::deltaTime() { return c.inFixed ? kFixedStep : float(c.delta); }
float Time::unscaledTime() { return float(c.unscaled); }
double Time::unscaledTimeAsDouble() { return c.unscaled; }
float Time::unscaledDeltaTime() { return float(c.unscaledDelta); }
float Time::fixedTime() { return float(c.fixedTime); }
float Time::timeScale() { return c.scale; }
void Time::timeScale(float s) { c.scale = std::max(0.0f, s); }
uint64_t Time::frameCount() { return c.frames; }
uint64_t Time::fixedStepCount() { return c.fixedSteps; }
bool Time::inFixedStep() { return c.inFixed; }

void TimeControl::Reset() { c = Clocks{}; }

int TimeControl::BeginFrame(double real) {
  real = std::max(0.0, real);
  c.frames++;
  c.unscaledDelta = real;
  c.unscaled += real;
  c.delta = real * c.scale;
  c.time += c.delta;
  c.accumulator += c.delta;
  // Sums of frame times drift in the last bits; a step that is due within a
  // nanosecond runs now rather than one frame late.
  constexpr double eps = 1e-9;
  int steps = 0;
  while (c.accumulator + eps >= Time::kFixedStep && steps < Time::kMaxFixedStepsPerFrame) {
    c.accumulator -= Time::kFixedStep;
    steps++;
  }
  if (c.accumulator < 0) c.accumulator = 0;
  // A long stall does not pile up steps for later frames.
  if (steps == Time::kMaxFixedStepsPerFrame) c.accumulator = std::min(c.accumulator, double(Time::kFixedStep));
  return steps;
}

void TimeControl::BeginFixedStep() {
  c.inFixed = true;
  c.fixedTime += Time::kFixedStep;
  c.fixedSteps++;
}

void TimeControl::EndFixedStep() { c.inFixed = false; }

}  // namespace engine
