/*
 * Checks the name pool's fixed measures and the random names built from it. A name is a pool text,
 * and a short text may get a number below 100 appended, so the tests split names back into text
 * and number and compare the texts with the pool's own counts. The random tests seed the shared
 * generator first, which makes their draws repeatable and restarts the draw count.
 */
#include "util/name_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace Varnox {
namespace {

struct Split {
  std::string base;
  std::string number;  // empty when none was appended
};

// Pool texts never end in a digit (checked below), so trailing digits are the appended number.
Split SplitNumber(const std::string& name) {
  // "Abc42" splits into "Abc" and "42". The cast matters because isdigit is undefined for negative
  // char values.
  size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  return {name.substr(0, end), name.substr(end)};
}

std::map<std::string, int> Counts(const std::vector<std::string>& texts) {
  std::map<std::string, int> counts;
  for (const std::string& t : texts) ++counts[t];
  return counts;
}

TEST(NamePool, PoolHasItsMeasures) {
  const std::vector<std::string>& pool = NamePool::Entries();
  ASSERT_EQ(pool.size(), 242u);
  const std::map<std::string, int> counts = Counts(pool);
  EXPECT_EQ(counts.size(), 225u);
  std::map<int, int> multiplicity;  // times listed -> number of texts
  for (const auto& [text, n] : counts) ++multiplicity[n];
  // The figures fit together: 209 + 15 + 1 = 225 texts, and 209 + 2 * 15 + 3 = 242 entries.
  EXPECT_EQ(multiplicity, (std::map<int, int>{{1, 209}, {2, 15}, {3, 1}}));

  int upToEleven = 0, withSpace = 0;
  for (const std::string& e : pool) {
    EXPECT_GE(e.size(), 3u) << e;
    EXPECT_LE(e.size(), 15u) << e;
    EXPECT_TRUE(std::all_of(e.begin(), e.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == ' '; })) << e;
    EXPECT_LE(std::count(e.begin(), e.end(), ' '), 1) << e;
    upToEleven += e.size() <= 11 ? 1 : 0;
    withSpace += e.find(' ') != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(upToEleven, 210);
  EXPECT_EQ(withSpace, 82);
}

TEST(NamePool, NothingRequestedDrawsNothing) {
  engine::Random::InitState(5);
  // Zero and negative counts must return before any draw, or the random sequence would shift for
  // later callers.
  EXPECT_TRUE(NamePool::GetRandomItems(0).empty());
  EXPECT_TRUE(NamePool::GetRandomItems(-3).empty());
  EXPECT_TRUE(NamePool::GetRandomItems(-3, 4).empty());
  EXPECT_EQ(engine::Random::DrawCount(), 0u);
}

TEST(NamePool, NamesComeFromDistinctEntriesAndOnlyShortOnesCarryANumber) {
  engine::Random::InitState(11);
  const std::map<std::string, int> pool = Counts(NamePool::Entries());
  // Covers a single name, a few, the exact pool size and more than the pool holds; 1000 is capped
  // at 242.
  for (int count : {1, 5, 242, 1000}) {
    const std::vector<std::string> names = NamePool::GetRandomItems(count);
    ASSERT_EQ(names.size(), static_cast<size_t>(std::min(count, 242)));
    std::vector<std::string> bases;
    for (const std::string& name : names) {
      const Split s = SplitNumber(name);
      bases.push_back(s.base);
      if (s.number.empty()) continue;
      EXPECT_LE(s.base.size(), 11u) << name;
      // A lone "0" is a valid number, but a leading zero such as "07" is not.
      EXPECT_TRUE(s.number == "0" || s.number[0] != '0') << name;
      EXPECT_LT(std::stoi(s.number), 100) << name;
    }
    // No entry is taken twice: a text comes back at most as often as the pool lists it.
    for (const auto& [base, n] : Counts(bases)) {
      ASSERT_TRUE(pool.count(base)) << base;
      EXPECT_LE(n, pool.at(base)) << base;
    }
    // Once all entries are taken the result is a shuffle of the pool, so even the repeated texts
    // must match in count.
    if (count >= 242) {
      EXPECT_EQ(Counts(bases), pool);
    }
  }
}

TEST(NamePool, AboutFortyPercentOfShortNamesCarryANumber) {
  engine::Random::InitState(12);
  int shortNames = 0, numbered = 0;
  // Each round takes the whole pool, which has 210 short entries, so the share is measured over
  // 21000 names. Its standard deviation is about 0.0034, well inside the 0.01 tolerance.
  for (int i = 0; i < 100; ++i) {
    for (const std::string& name : NamePool::GetRandomItems(242)) {
      const Split s = SplitNumber(name);
      if (s.base.size() > 11) continue;
      ++shortNames;
      numbered += s.number.empty() ? 0 : 1;
    }
  }
  EXPECT_NEAR(static_cast<double>(numbered) / shortNames, 0.4, 0.01);
}

TEST(NamePool, LimitCutsNamesAfterTheNumberIsAppended) {
  engine::Random::InitState(13);
  for (const std::string& name : NamePool::GetRandomItems(3, 4)) EXPECT_LE(name.size(), 4u) << name;
  const std::vector<std::string> all = NamePool::GetRandomItems(242, 0);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const std::string& n) { return n.empty(); }));

  engine::LogCapture cap;
  // A negative limit logs one error for the call, not one per name, and cuts nothing. All 242
  // entries are drawn, so the 32 longer than 11 characters must show up whole.
  const std::vector<std::string> uncut = NamePool::GetRandomItems(242, -1);
  EXPECT_EQ(cap.Errors().size(), 1u);
  EXPECT_TRUE(std::any_of(uncut.begin(), uncut.end(), [](const std::string& n) { return n.size() > 11; }));
}

TEST(NamePool, GetNameIsOneDrawnName) {
  engine::Random::InitState(21);
  const std::string name = NamePool::GetName();
  const uint64_t draws = engine::Random::DrawCount();
  // Replaying the seed gives both calls the same sequence, so an equal name and an equal draw
  // count show that GetName draws just what a request for one item does.
  engine::Random::InitState(21);
  const std::vector<std::string> first = NamePool::GetRandomItems(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(name, first[0]);
  EXPECT_EQ(engine::Random::DrawCount(), draws);
}

}  // namespace
}  // namespace Varnox
