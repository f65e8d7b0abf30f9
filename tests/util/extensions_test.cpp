/*
 * Pins the exact behaviour of a list shuffle and a vector formatter. The shuffle tests reseed the
 * shared engine::Random first, so each result depends on its own seed, and they check the number
 * of draws as well as the order. The formatter test compares whole strings.
 */
#include "util/extensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/random.h"

namespace Varnox {
namespace {

TEST(ExtensionsShuffle, ShortListsStayUnchangedAndDrawNothing) {
  engine::Random::InitState(1);
  std::vector<int> empty;
  Extensions::Shuffle(empty);
  std::vector<std::string> one{"only"};
  Extensions::Shuffle(one);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<std::string>{"only"});
  EXPECT_EQ(engine::Random::DrawCount(), 0u);
}

TEST(ExtensionsShuffle, DrawsFromTheEndAndKeepsEveryElement) {
  engine::Random::InitState(99);
  // Replaying from this state gives Shuffle the same five numbers as the loop below.
  const engine::Random::State start = engine::Random::GetState();
  // The swaps the shuffle must make: k in [0, n) swapped with n - 1, for n = 6 down to 2.
  std::vector<int> expected{0, 1, 2, 3, 4, 5};
  for (int n = 6; n > 1; --n) std::swap(expected[static_cast<size_t>(engine::Random::Range(0, n))], expected[static_cast<size_t>(n - 1)]);

  engine::Random::SetState(start);
  // Read after the loop's own draws, so that the difference counts Shuffle's alone.
  const uint64_t before = engine::Random::DrawCount();
  std::deque<int> list{0, 1, 2, 3, 4, 5};
  Extensions::Shuffle(list);
  EXPECT_EQ(engine::Random::DrawCount() - before, 5u);
  EXPECT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end()));
}

TEST(ExtensionsShuffle, EveryPermutationOfThreeIsAboutEquallyLikely) {
  engine::Random::InitState(7);
  std::map<std::array<int, 3>, int> seen;
  constexpr int kTrials = 60000;
  for (int t = 0; t < kTrials; ++t) {
    std::array<int, 3> a{0, 1, 2};
    Extensions::Shuffle(a);
    ++seen[a];
  }
  ASSERT_EQ(seen.size(), 6u);
  // Each order is expected 10000 times, give or take 1000; chance alone has a standard deviation
  // of about 91.
  for (const auto& [perm, count] : seen) EXPECT_NEAR(count, kTrials / 6, kTrials / 60);  // within 10 %
}

TEST(ExtensionsToString2, FourDecimalsWithItsSeparators) {
  struct Case {
    glm::vec3 v;
    const char* expected;
  };
  // The dashes are separators, not signs: 2.5 becomes "-2.5000" and -3 becomes "- -3.0000". Values
  // that round to zero print without a sign.
  const Case cases[] = {
      {{1.0f, 2.5f, -3.0f}, "1.0000 -2.5000 - -3.0000"},
      {{0.0f, 0.0f, 0.0f}, "0.0000 -0.0000 - 0.0000"},
      {{-0.0f, -0.00001f, 0.0f}, "0.0000 -0.0000 - 0.0000"},
      {{-1.23456f, 100.0f, 0.5f}, "-1.2346 -100.0000 - 0.5000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Extensions::ToString2(c.v), c.expected);
}

}  // namespace
}  // namespace Varnox
