/*
 * Checks how a pair of bounds clamps and draws values, and that both the pair and the attribute
 * remember whether they were built from integers.
 */
#include "util/min_max_pair.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "util/min_max_attribute.h"

namespace Varnox {
namespace {

TEST(MinMaxPair, ClampKeepsValuesInsideAndBoundsOutside) {
  const MinMaxPair pair(2, 5);
  EXPECT_TRUE(pair.IsInt);
  EXPECT_EQ(pair.Clamp(7.0f), 5.0f);
  EXPECT_EQ(pair.Clamp(1.0f), 2.0f);
  EXPECT_EQ(pair.Clamp(3.5f), 3.5f);
  // An inverted pair is not mended: below Min gives Min, otherwise above Max gives Max.
  const MinMaxPair inverted(5.0f, 2.0f);
  EXPECT_FALSE(inverted.IsInt);
  EXPECT_EQ(inverted.Clamp(1.0f), 5.0f);
  EXPECT_EQ(inverted.Clamp(9.0f), 2.0f);
  // Here 3 is under Min 5 and also over Max 2; the Min check comes first, so 5 wins.
  EXPECT_EQ(inverted.Clamp(3.0f), 5.0f);
  EXPECT_EQ(inverted.Clamp(5.0f), 2.0f);
}

TEST(MinMaxPair, RandomValueStaysInTheClosedRangeWithOneDraw) {
  engine::Random::InitState(3);
  const MinMaxPair pair(-1.5f, 2.0f);
  // Both start outside the range on the wrong side, so the first draw replaces them.
  float lowest = 10.0f, highest = -10.0f;
  for (int i = 0; i < 10000; ++i) {
    const float v = pair.RandomValue();
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_GE(lowest, -1.5f);
  EXPECT_LE(highest, 2.0f);
  // Each 0.1 band is about 3% of the 3.5 wide range, roughly 286 of the 10000 draws.
  EXPECT_LT(lowest, -1.4f);
  EXPECT_GT(highest, 1.9f);
  EXPECT_EQ(engine::Random::DrawCount(), 10000u);
  EXPECT_EQ(MinMaxPair(3, 3).RandomValue(), 3.0f);
}

TEST(MinMaxAttribute, IsIntOnlyWhenBuiltFromIntegers) {
  constexpr MinMaxAttribute fromInts(1, 4);
  constexpr MinMaxAttribute fromFloats(0.5f, 2.0f);
  static_assert(fromInts.IsInt && fromInts.Min == 1.0f && fromInts.Max == 4.0f);
  static_assert(!fromFloats.IsInt && fromFloats.Min == 0.5f && fromFloats.Max == 2.0f);
}

}  // namespace
}  // namespace Varnox
