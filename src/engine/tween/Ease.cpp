// Robert Penner's easing equations in normalised form (time and progress both
// in [0, 1]), and the flash family, which runs back and forth between start
// and end a number of times.
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kHalfPi = kPiF * 0.5f;
constexpr float kTwoPi = kPiF * 2.0f;

float InPow(float t, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}
float OutPow(float t, int n) { return 1.0f - InPow(1.0f - t, n); }
float InOutPow(float t, int n) {
  if (t < 0.5f) return InPow(2.0f * t, n) * 0.5f;
  return 1.0f - InPow(2.0f - 2.0f * t, n) * 0.5f;
}

float OutBounce(float t) {
  constexpr float k = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return k * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return k * t * t + 0.984375f;
}
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

// Elastic: an exponentially growing (In) or dying (Out) sine. The phase shift
// s puts a zero crossing at the joined end; amplitudes below 1 cannot reach
// the end value, so they are raised to 1.
struct Elastic {
  float a, p, s;
  Elastic(float amplitude, float period) {
    p = period > 0.0f ? period : 0.3f;
    if (amplitude < 1.0f) {
      a = 1.0f;
      s = p / 4.0f;
    } else {
      a = amplitude;
      s = p / kTwoPi * std::asin(1.0f / a);
    }
  }
  // Progress of the growing half: t in [0, 1].
  float In(float t) const {
    const float u = t - 1.0f;
    return -(a * std::exp2(10.0f * u) * std::sin((u - s) * kTwoPi / p));
  }
  float Out(float t) const { return a * std::exp2(-10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f; }
};

// Flash: n passes (odd, so the last one arrives at 1); the in/out variants
// bunch the passes towards the end or the start by shaping time first.
float FlashCurve(float u, float passes, float damping) {
  int n = int(std::ceil(std::max(1.0f, passes) - 1e-4f));
  if (n % 2 == 0) ++n;
  const float s = u * float(n);
  int i = int(std::floor(s));
  if (i >= n) i = n - 1;
  const float f = s - float(i);
  const float wave = (i % 2 == 0) ? f : 1.0f - f;
  const float d = std::clamp(damping, 0.0f, 1.0f);
  return wave * (1.0f - d) + u * d;
}

}  // namespace

EaseParams DefaultEaseParams(Ease e) {
  switch (e) {
    case Ease::InElastic:
    case Ease::OutElastic: return {1.0f, 0.3f};
    case Ease::InOutElastic: return {1.0f, 0.45f};
    case Ease::InBack:
    case Ease::OutBack:
    case Ease::InOutBack: return {1.70158f, 0.0f};
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash: return {3.0f, 0.0f};
    default: return {0.0f, 0.0f};
  }
}

float EaseValue(Ease e, float t) { return EaseValue(e, t, DefaultEaseParams(e)); }

float EaseValue(Ease e, float t, const EaseParams& prm) {
  // The ends are pinned: every curve starts at 0 and ends at 1 exactly, which
  // the formulas below only reach up to rounding.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  const float ov = prm.overshoot;
  switch (e) {
    case Ease::Unset:
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(kPiF * t) - 1.0f);
    case Ease::InQuad: return InPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InExpo: return std::exp2(10.0f * (t - 1.0f));
    case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
    case Ease::InCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Ease::OutCirc: {
      const float u = t - 1.0f;
      return std::sqrt(std::max(0.0f, 1.0f - u * u));
    }
    case Ease::InOutCirc: {
      const float u = 2.0f * t;
      if (u < 1.0f) return -0.5f * (std::sqrt(std::max(0.0f, 1.0f - u * u)) - 1.0f);
      const float w = u - 2.0f;
      return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - w * w)) + 1.0f);
    }
    case Ease::InElastic: return Elastic(ov, prm.period).In(t);
    case Ease::OutElastic: return Elastic(ov, prm.period).Out(t);
    case Ease::InOutElastic: {
      const Elastic el(ov, prm.period);
      if (t < 0.5f) return 0.5f * el.In(2.0f * t);
      return 0.5f * el.Out(2.0f * t - 1.0f) + 0.5f;
    }
    case Ease::InBack: return t * t * ((ov + 1.0f) * t - ov);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((ov + 1.0f) * u + ov) + 1.0f;
    }
    case Ease::InOutBack: {
      const float s = ov * 1.525f;
      float u = 2.0f * t;
      if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
      u -= 2.0f;
      return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * InBounce(2.0f * t);
      return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    case Ease::Flash: return FlashCurve(t, ov, prm.period);
    case Ease::InFlash: return FlashCurve(InPow(t, 2), ov, prm.period);
    case Ease::OutFlash: return FlashCurve(OutPow(t, 2), ov, prm.period);
    case Ease::InOutFlash: return FlashCurve(InOutPow(t, 2), ov, prm.period);
  }
  return OutPow(t, 2);
}

const char* EaseName(Ease e) {
  static constexpr const char* kNames[kEaseCount] = {
      "Unset",      "Linear",       "InSine",     "OutSine",   "InOutSine", "InQuad",     "OutQuad",   "InOutQuad",
      "InCubic",    "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",
      "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo", "InCirc",    "OutCirc",    "InOutCirc", "InElastic",
      "OutElastic", "InOutElastic", "InBack",     "OutBack",   "InOutBack", "InBounce",   "OutBounce", "InOutBounce",
      "Flash",      "InFlash",      "OutFlash",   "InOutFlash"};
  const int i = int(e);
  return (i >= 0 && i < kEaseCount) ? kNames[i] : "?";
}

}  // namespace engine
