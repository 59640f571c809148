/*
 * Measures each frame from the end of the last EndFrame and sleeps until a running deadline, so
 * the caller must come here once per frame, after presenting.
 */
#include "engine/platform/FramePacer.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {
class Steady final : public FramePacer::Clock {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
};
}  // namespace

FramePacer::Clock& FramePacer::SteadyClock() {
  static Steady clock;
  return clock;
}

FramePacer::FramePacer(Clock& clock, double refreshHz) : clock_(&clock) { refreshRate(refreshHz); }

void FramePacer::refreshRate(double hz) {
  // Written so that NaN, which fails this comparison, also gives the default.
  hz_ = hz >= kMinHz ? hz : kDefaultHz;
  period_ = 1.0 / hz_;
}

double FramePacer::EndFrame() {
  const double now = clock_->Now();
  double slept = 0.0;
  if (!started_) {
    started_ = true;
    deadline_ = now;
  } else if (now - frameStart_ >= period_ * kPacedShare) {
    ++fullFrames_;
    deadline_ = now;
  } else if (const double due = deadline_ + period_; now < due) {
    slept = due - now;
    clock_->Sleep(slept);
    ++sleptFrames_;
    // The planned time, not the actual wake-up: after a sleep that ran 1 ms too long, the next one
    // is asked for 1 ms less.
    deadline_ = due;
  } else {
    // Short, but the previous sleep overran past this frame's deadline.
    deadline_ = now;
  }
  frameStart_ = clock_->Now();
  return slept;
}

}  // namespace engine
