/*
 * Checks an ordered list of distinct level numbers against a simple model on random operations,
 * and its limit on range numbers with fixed values. Both lists get the same operations, and their
 * contents must agree after each one.
 */
#include "config/level_number_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Varnox::LevelNumberList;

// The plain reading of the rules: expand, test each number against everything listed so far.
struct NaiveList {
  std::vector<int32_t> numbers;
  int64_t rangeNumbers = 0;

  void Add(int32_t n) {
    if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
  }
  bool AddRange(int32_t first, int32_t last) {
    // Computed in 64 bits because the distance between the two ends of int32_t does not fit in 32.
    const int64_t span = std::abs(int64_t{last} - first) + 1;
    if (rangeNumbers + span > LevelNumberList::kMaxRangeNumbers) return false;
    rangeNumbers += span;
    const int64_t step = first <= last ? 1 : -1;
    for (int64_t n = first;; n += step) {
      Add(static_cast<int32_t>(n));
      if (n == last) return true;
    }
  }
};

TEST(LevelNumberListTest, MatchesTheNaiveListOnRandomOperations) {
  std::mt19937 rng(20240611);
  // Each base opens a window of 61 numbers, two of them touching the ends of int32_t; windows this
  // small make repeats frequent.
  const int32_t bases[] = {0, INT32_MIN, INT32_MAX - 60};
  for (int round = 0; round < 3000; ++round) {
    const int32_t base = bases[round % 3];
    auto number = [&] { return static_cast<int32_t>(base + static_cast<int64_t>(rng() % 61)); };
    LevelNumberList list;
    NaiveList naive;
    const int operations = 1 + static_cast<int>(rng() % 12);
    for (int op = 0; op < operations; ++op) {
      if (rng() % 2) {
        const int32_t n = number();
        list.Add(n);
        naive.Add(n);
      } else {
        const int32_t first = number(), last = number();
        ASSERT_EQ(list.AddRange(first, last), naive.AddRange(first, last));
      }
      ASSERT_EQ(list.Numbers(), naive.numbers) << "round " << round << ", operation " << op;
    }
  }
}

TEST(LevelNumberListTest, CapCountsEveryRangeNumberIncludingRepeats) {
  LevelNumberList list;
  EXPECT_TRUE(list.AddRange(1, 6000));
  EXPECT_FALSE(list.AddRange(6000, 1)) << "6000 more would pass the cap though all are repeats";
  // The refused range used nothing up: 6000 + 4000 is exactly the cap. After that even one range
  // number is refused, but single numbers are not counted.
  EXPECT_TRUE(list.AddRange(4000, 1));
  EXPECT_FALSE(list.AddRange(7, 7));
  list.Add(7000);
  EXPECT_EQ(list.Numbers().size(), 6001u);
  EXPECT_EQ(list.Numbers().back(), 7000);
}

}  // namespace
