/*
 * Runs as a chain of callbacks: RotateY starts one tween, its completion calls StepDone, and a
 * delayed call there picks the next index and enters RotateY again. The tweens and delays have
 * this component as their target.
 */
#include "obstacles/RotateCircleY.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Tweens = engine::Tweens;
using engine::Log;

bool RotateCircleY::DataOk() {
  const size_t n = angleY.size();
  if (n >= 2 && timeRotates.size() >= n && timeDelays.size() >= n && eases.size() >= n) return true;
  if (!reported_) {
    reported_ = true;
    Log::Error(
        "{}: RotateCircleY needs at least two angleY entries and as many times, delays and eases "
        "(angleY {}, timeRotates {}, timeDelays {}, eases {}), it stays still",
        gameObject()->name(), n, timeRotates.size(), timeDelays.size(), eases.size());
  }
  return false;
}

void RotateCircleY::Start() {
  index = 1;
  if (isStart) RotateY();
}

void RotateCircleY::RotateY() {
  if (!DataOk()) return;
  if (index < 1 || index >= static_cast<int>(angleY.size())) index = 1;
  // The table is added to the angle the object has now, so {0, 90} turns from 0 to 90 on the first
  // tour and from 90 to 180 on the second. fmod keeps the sign, so -30 is lifted to 330.
  float y = std::fmod(transform()->eulerAngles().y, 360.0f);
  if (y < 0.0f) y += 360.0f;
  const size_t i = static_cast<size_t>(index);
  Tweens::Value(angleY[i - 1] + y, angleY[i] + y, timeRotates[i],
                [this](float v) { transform()->eulerAngles(engine::Vec3(0.0f, v, 0.0f)); })
      .SetEase(eases[i])
      .SetTarget(this)
      .OnComplete([this] { StepDone(); });
}

void RotateCircleY::StepDone() {
  const size_t i = static_cast<size_t>(index);
  if (index < static_cast<int>(angleY.size()) - 1) {
    Tweens::DelayedCall(timeDelays[i], [this] {
      ++index;
      RotateY();
    }).SetTarget(this);
  } else {
    Tweens::DelayedCall(delayLoop, [this] {
      index = 1;
      RotateY();
    }).SetTarget(this);
  }
}
