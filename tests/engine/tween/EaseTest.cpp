/*
 * Checks the easing curves against a table of names and shape flags, then against worked values,
 * and finally with parameters that reshape some of them. The table is indexed by the number of the
 * Ease value, so its rows must keep the order of the enumeration. The first test walks the table
 * and samples each curve, comparing what it sees with the flags in both directions. The other
 * tests call EaseValue directly on chosen curves and share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

using namespace engine;

namespace {

// Flags may be absent as well as set: 0 describes a curve that turns back but stays within [0, 1],
// as the bounce and flash rows do.
enum Shape : uint8_t {
  kMonotonic = 1,   // never goes down
  kOvershoots = 2,  // leaves [0, 1] somewhere
};

struct EaseRow {
  const char* name;
  uint8_t shape;
};

// In the order of the enumeration, which designers' data relies on.
constexpr EaseRow kRows[] = {
    {"Unset", kMonotonic},
    {"Linear", kMonotonic},
    {"InSine", kMonotonic},
    {"OutSine", kMonotonic},
    {"InOutSine", kMonotonic},
    {"InQuad", kMonotonic},
    {"OutQuad", kMonotonic},
    {"InOutQuad", kMonotonic},
    {"InCubic", kMonotonic},
    {"OutCubic", kMonotonic},
    {"InOutCubic", kMonotonic},
    {"InQuart", kMonotonic},
    {"OutQuart", kMonotonic},
    {"InOutQuart", kMonotonic},
    {"InQuint", kMonotonic},
    {"OutQuint", kMonotonic},
    {"InOutQuint", kMonotonic},
    {"InExpo", kMonotonic},
    {"OutExpo", kMonotonic},
    {"InOutExpo", kMonotonic},
    {"InCirc", kMonotonic},
    {"OutCirc", kMonotonic},
    {"InOutCirc", kMonotonic},
    {"InElastic", kOvershoots},
    {"OutElastic", kOvershoots},
    {"InOutElastic", kOvershoots},
    {"InBack", kOvershoots},
    {"OutBack", kOvershoots},
    {"InOutBack", kOvershoots},
    {"InBounce", 0},
    {"OutBounce", 0},
    {"InOutBounce", 0},
    {"Flash", 0},
    {"InFlash", 0},
    {"OutFlash", 0},
    {"InOutFlash", 0},
};
// This catches a row too many or too few. Two swapped rows would pass here and are caught by the
// name check in the first test.
static_assert(std::size(kRows) == size_t(kEaseCount));

}  // namespace

TEST(EaseTest, EveryCurveRunsFromZeroToOneWithItsShape) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = Ease(i);
    const EaseRow& row = kRows[i];
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(EaseName(e), row.name);
    // The ends are compared exactly, so an eased value lands on its goal without a rounding
    // remainder.
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
    // The formulas themselves meet the pinned ends: no jump next to them.
    EXPECT_NEAR(EaseValue(e, 1e-5f), 0.0f, 0.01f);
    // The tolerance has to allow for steep curves. InCirc, 1 - sqrt(1 - t * t), is still about
    // 0.0045 short of 1 at this t.
    EXPECT_NEAR(EaseValue(e, 1.0f - 1e-5f), 1.0f, 0.01f);

    float prev = 0.0f, lo = 0.0f, hi = 0.0f;
    bool fell = false;
    for (int k = 1; k <= 1000; ++k) {
      const float v = EaseValue(e, float(k) / 1000.0f);
      ASSERT_TRUE(std::isfinite(v));
      // The small slack keeps rounding on flat stretches from counting as a fall.
      if (v < prev - 1e-6f) fell = true;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      prev = v;
    }
    // Equality works both ways: a row without the flag must really go down somewhere, so a wrong
    // flag fails too.
    EXPECT_EQ(fell, !(row.shape & kMonotonic));
    const bool outside = lo < -1e-4f || hi > 1.0f + 1e-4f;
    EXPECT_EQ(outside, bool(row.shape & kOvershoots));
  }
}

TEST(EaseTest, KnownValuesAndUnsetMeansOutQuad) {
  struct Case {
    Ease e;
    float t, want;
  };
  // The values follow from the formulas, for example InOutCubic at 0.75 is 1 - 4 * 0.25^3 =
  // 0.9375. The Flash rows show three passes by default: up by 1/3, back by 2/3 and up again at 1.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.5f, 0.13397460f},
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::Flash, 1.0f / 3.0f, 1.0f},
      {Ease::Flash, 2.0f / 3.0f, 0.0f},
      {Ease::Flash, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << EaseName(c.e) << " at " << c.t);
    EXPECT_NEAR(EaseValue(c.e, c.t), c.want, 1e-5f);
  }
  for (float t = 0.0f; t <= 1.0f; t += 0.05f) EXPECT_EQ(EaseValue(Ease::Unset, t), EaseValue(Ease::OutQuad, t));
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(EaseTest, ParametersShapeBackElasticAndFlash) {
  // A bigger overshoot swings further back.
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f, {3.0f, 0.0f}), EaseValue(Ease::InBack, 0.3f));
  // A larger elastic amplitude overshoots further.
  float peakDefault = 0.0f, peakBig = 0.0f;
  // The peak's position depends on the parameters, so the whole curve is sampled instead of one
  // fixed t.
  for (int k = 0; k <= 200; ++k) {
    const float t = float(k) / 200.0f;
    peakDefault = std::max(peakDefault, EaseValue(Ease::OutElastic, t));
    peakBig = std::max(peakBig, EaseValue(Ease::OutElastic, t, {2.0f, 0.3f}));
  }
  EXPECT_GT(peakBig, peakDefault + 0.1f);
  // An even pass count still ends at the end value: it is rounded up to odd.
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.2f, {2.0f, 0.0f}), EaseValue(Ease::Flash, 0.2f, {3.0f, 0.0f}), 1e-6f);
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.4f, {5.0f, 0.0f}), 0.0f, 1e-5f);  // back at the start after two passes
  // Full damping leaves a plain progress; half damping stops the way back halfway.
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.37f, {3.0f, 1.0f}), 0.37f, 1e-6f);
  // Undamped, the curve is back at 0 here, and fully damped it would be at t = 2/3. Damping 0.5
  // lands midway, at 1/3.
  EXPECT_NEAR(EaseValue(Ease::Flash, 2.0f / 3.0f, {3.0f, 0.5f}), 1.0f / 3.0f, 1e-5f);
  for (Ease e : {Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
    EXPECT_EQ(EaseValue(e, 1.0f, {4.0f, 0.3f}), 1.0f);
    EXPECT_EQ(EaseValue(e, 0.0f, {4.0f, 0.3f}), 0.0f);
  }
}
