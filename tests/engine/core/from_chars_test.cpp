/*
 * Holds FloatFromText to the results of std::from_chars for float and double, and checks that
 * FromCharsWhole takes a text only when all of it is a number that fits the type.
 */
#include "engine/core/from_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {
namespace {

// The strtod-based reading must accept and refuse exactly what from_chars does, with the same
// value, so the browser build reads command lines and rich text as the native build does.
template <class T>
void ExpectSameAsFromChars(const std::string& text) {
  T expected{};
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, expected);
  // from_chars also succeeds on a leading number, so "1.5f" reads as 1.5 with p short of the end;
  // the second test turns that into a refusal.
  const bool fromChars = ec == std::errc() && p == end;
  T got{};
  const bool fallback = FloatFromText(text, got);
  EXPECT_EQ(fallback, fromChars) << '"' << text << '"';
  if (fallback && fromChars) {
    // NaN differs even from itself and its bits may vary, so it is compared by kind.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(got)) << text;
    } else {
      // Comparing bytes demands the last bit and also tells -0 from 0.
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof(T)), 0) << text << ": " << got << " vs " << expected;
    }
  }
}

TEST(FromChars, FloatFallbackAgreesWithFromChars) {
  // strtod by itself would skip the space in " 1" and take "+1" and "0x10", all of which
  // from_chars refuses. "1e39" is too large for float but fits double, so each text is tried as
  // both.
  const char* texts[] = {"0",     "1.5",   "-2",     "0.1",  "3.4028234e38", "1e39",  "-1e39", "1e-30", "1e-50",
                         "1e-320", ".5",   "1.",     "-.25", "1e5",   "1E-2",  "inf",  "-infinity",    "nan",   "NaN",
                         "",      "-",     " 1",     "1 ",   "+1",    "0x10",  "1,5",  "abc",          "1e",    "1.5f",
                         "--1",   "0.000000000000000000000000000000000000000000001", "123456789012345678901234567890"};
  for (const char* t : texts) {
    ExpectSameAsFromChars<float>(t);
    ExpectSameAsFromChars<double>(t);
  }
}

TEST(FromChars, WholeTextOnlyForEveryType) {
  int i = 0;
  EXPECT_TRUE(FromCharsWhole("42", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(FromCharsWhole("42x", i));
  EXPECT_FALSE(FromCharsWhole("99999999999", i));
  float f = 0.0f;
  EXPECT_TRUE(FromCharsWhole("0.25", f));
  EXPECT_EQ(f, 0.25f);
  EXPECT_FALSE(FromCharsWhole("0.25s", f));
}

}  // namespace
}  // namespace engine
