/*
 * Checks easing curves by their values: end points and clamping, worked points, symmetry, steady
 * rise and the overshoot of the Back curves. Two tests walk the indexes below kEaseCount, so a
 * newly counted ease is covered by them at once; one that leaves the range 0 to 1 must also be
 * named in IsBack.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// Relies on the eases being numbered from 0 without gaps.
Ease EaseAt(int i) { return static_cast<Ease>(i); }

bool IsBack(Ease e) { return e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack; }

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsOutsideTime) {
  for (int i = 0; i < kEaseCount; ++i) {
    SCOPED_TRACE(EaseName(EaseAt(i)));
    EXPECT_EQ(EaseValue(EaseAt(i), 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(EaseAt(i), 1.0f), 1.0f);
    EXPECT_EQ(EaseValue(EaseAt(i), -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(EaseAt(i), 7.0f), 1.0f);
    EXPECT_EQ(EaseValue(EaseAt(i), std::numeric_limits<float>::quiet_NaN()), 0.0f);
  }
}

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // The Back curve is t*t*((c1+1)*t - c1). At 0.5 that is 0.25 * (1.35079 - 1.70158), about
  // -0.088, and OutBack mirrors it to about 1.088.
  const float c1 = 1.70158f;
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InOutSine, 0.25f, 0.5f - 0.5f * std::sqrt(0.5f)},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.25f, 0.03125f},
      {Ease::InBack, 0.5f, 0.25f * ((c1 + 1.0f) * 0.5f - c1)},
      {Ease::OutBack, 0.5f, 1.0f - 0.25f * ((c1 + 1.0f) * 0.5f - c1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-6f);
  }
}

TEST(Ease, InOutCurvesAreSymmetricAndOthersMonotonic) {
  const Ease inOut[] = {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart,
                        Ease::InOutBack};
  for (Ease e : inOut) {
    SCOPED_TRACE(EaseName(e));
    // 0.0625 is a power of two, so the sums are exact and the loop does reach 0.5 and 1.0.
    for (float t = 0.0f; t <= 1.0f; t += 0.0625f) {
      EXPECT_NEAR(EaseValue(e, t) + EaseValue(e, 1.0f - t), 1.0f, 1e-5f);
    }
  }
  for (int i = 0; i < kEaseCount; ++i) {
    if (IsBack(EaseAt(i))) continue;
    SCOPED_TRACE(EaseName(EaseAt(i)));
    float previous = 0.0f;
    for (int step = 1; step <= 1000; ++step) {
      const float v = EaseValue(EaseAt(i), static_cast<float>(step) / 1000.0f);
      ASSERT_GE(v, previous);
      ASSERT_LE(v, 1.0f);
      previous = v;
    }
  }
}

TEST(Ease, OutBackOvershootsTheEndThenSettles) {
  float peak = 0.0f;
  for (int step = 0; step <= 1000; ++step) {
    peak = std::max(peak, EaseValue(Ease::OutBack, static_cast<float>(step) / 1000.0f));
  }
  // The curve peaks at about 1.1, near t = 0.58.
  EXPECT_GT(peak, 1.09f);
  EXPECT_LT(peak, 1.11f);
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);  // InBack first pulls back below the start
}

}  // namespace
}  // namespace engine
