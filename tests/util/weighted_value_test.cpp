/*
 * Checks a ring of samples whose average is the result. A sample is written (size - 1) * weight +
 * 1 times, truncated, starting at the current index, which then moves on by that number modulo the
 * size. The tests check slots, average and index together, since a wrong index would only show in
 * later writes.
 */
#include "util/weighted_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/log.h"

namespace Varnox {
namespace {

std::vector<float> Slots(const WeightedValue& w) { return {w.Values().begin(), w.Values().end()}; }

TEST(WeightedValue, WeightDecidesHowManySlotsASampleTakes) {
  WeightedValue w(4);
  // Weight 0 still writes one copy, so the average is 8 / 4 = 2 and the index moves to 1.
  w.AddWeightedValue(8.0f, 0.0f);
  EXPECT_EQ(Slots(w), (std::vector<float>{8, 0, 0, 0}));
  EXPECT_EQ(w.GetWeightedValue(), 2.0f);
  // 3 * 1 + 1 = 4 copies start at index 1 and wrap through 0, replacing the 8.
  w.AddWeightedValue(4.0f, 1.0f);
  EXPECT_EQ(Slots(w), (std::vector<float>{4, 4, 4, 4}));
  EXPECT_EQ(w.GetWeightedValue(), 4.0f);
  EXPECT_EQ(w.Index(), 1);  // back where that write started

  WeightedValue ten(10);
  ten.AddWeightedValue(1.0f, 0.5f);  // 9 * 0.5 = 4.5 truncates to 4, plus one
  EXPECT_EQ(ten.Index(), 5);
  EXPECT_FLOAT_EQ(ten.GetWeightedValue(), 0.5f);
}

TEST(WeightedValue, OverweightSamplesWrapAndNegativeOnesAreDropped) {
  WeightedValue w(4);
  w.AddWeightedValue(3.0f, 2.0f);  // 3 * 2 + 1 = 7 copies: wraps over its own copies
  EXPECT_EQ(Slots(w), (std::vector<float>{3, 3, 3, 3}));
  EXPECT_EQ(w.Index(), 3);

  WeightedValue five(5);
  // 4 * -1 + 1 = -3 copies: nothing is written and the index stays.
  five.AddWeightedValue(9.0f, -1.0f);
  EXPECT_EQ(Slots(five), (std::vector<float>(5, 0.0f)));
  EXPECT_EQ(five.Index(), 0);
}

TEST(WeightedValue, SingleSlotHoldsTheLastSampleWhateverItsWeight) {
  WeightedValue w(1);
  // With one slot the factor size - 1 is 0, and 0 * infinity is NaN, so the infinite weight needs
  // handling apart from the plain formula.
  for (float weight : {0.0f, 0.3f, 1.0f, 50.0f, std::numeric_limits<float>::infinity()}) {
    w.AddWeightedValue(weight + 1.0f, weight);
    EXPECT_EQ(w.GetWeightedValue(), weight + 1.0f);
    EXPECT_EQ(w.Index(), 0);
  }
}

TEST(WeightedValue, HugeWeightsFillTheRingWithoutOverflow) {
  WeightedValue w(4);
  // 3 * 1e9 = 3e9 copies: more than an int holds; the index still moves by copies modulo 4.
  w.AddWeightedValue(8.0f, 1.0e9f);
  EXPECT_EQ(Slots(w), (std::vector<float>{8, 8, 8, 8}));
  EXPECT_EQ(w.Index(), 1);  // 3000000001 % 4
  w.AddWeightedValue(2.0f, std::numeric_limits<float>::infinity());
  EXPECT_EQ(Slots(w), (std::vector<float>{2, 2, 2, 2}));
  // An infinite number of copies has no remainder, so only the range of the index is checked.
  EXPECT_GE(w.Index(), 0);
  EXPECT_LT(w.Index(), 4);
  w.AddWeightedValue(5.0f, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(w.GetWeightedValue(), 2.0f);
}

TEST(WeightedValue, CallerErrorsAreLoggedAndHarmless) {
  engine::LogCapture cap;
  WeightedValue none(0);
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_TRUE(cap.Contains("size 0"));
  none.AddWeightedValue(6.0f, 0.5f);
  // Size 0 falls back to a single slot, so the average is the sample itself.
  EXPECT_EQ(none.GetWeightedValue(), 6.0f);

  WeightedValue negative(-3);
  EXPECT_EQ(negative.Values().size(), 1u);
  // Drops the errors logged by the constructors, so the count below covers only the NaN weight.
  cap.Clear();
  WeightedValue w(3);
  w.AddWeightedValue(7.0f, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(cap.Errors().size(), 1u);
  EXPECT_EQ(Slots(w), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(w.Index(), 0);
}

}  // namespace
}  // namespace Varnox
