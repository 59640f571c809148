// Easing curves for tweens: the usual Penner family plus the flash family.
//
// Every curve maps t in [0, 1] to a progress value that is exactly 0 at t = 0
// and exactly 1 at t = 1; Back and Elastic overshoot in between. Values of t
// outside [0, 1] are clamped. Unset means OutQuad, the default of every new
// tween, so that a designer's untouched easing field behaves as the default.
#pragma once

#include <cstdint>

namespace engine {

/// The order is part of the data format: designers' easing fields store the index.
enum class Ease : uint8_t {
  Unset,
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};

inline constexpr int kEaseCount = int(Ease::InOutFlash) + 1;

/// The easing a tween gets when none is set (and what Unset stands for).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Curve parameters. Their meaning depends on the family:
///   Back     overshoot: how far past the ends it swings (1.70158 gives about 10 %).
///   Elastic  overshoot: amplitude (at least 1); period: length of one wobble
///            as a fraction of the tween (0.3; 0.45 for InOutElastic).
///   Flash    overshoot: number of passes between start and end, rounded up to
///            an odd whole number so the curve ends at 1 (3: there, back,
///            there); period in [0, 1]: how much each pass back is damped
///            (0 returns fully to the start, 1 leaves a plain progress).
/// Other curves ignore both.
struct EaseParams {
  float overshoot;
  float period;
};

/// The parameters an ease uses when a tween sets none.
EaseParams DefaultEaseParams(Ease e);

/// Progress at t (clamped to [0, 1]) with the ease's default parameters.
float EaseValue(Ease e, float t);
float EaseValue(Ease e, float t, const EaseParams& params);

/// The value's name as written in data, e.g. "InOutQuad"; "?" when out of range.
const char* EaseName(Ease e);

}  // namespace engine
