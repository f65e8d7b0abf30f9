/*
 * Pins the exact praise words and their order, then checks that random picks stay inside that list
 * and reach its full length. The pick test reads the same list through Texts(), so it keeps
 * working when words are added.
 */
#include "util/level_text_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"

namespace Varnox {
namespace {

TEST(LevelTextGenerator, HoldsTheTwentyTwoWordsInOrder) {
  const std::vector<std::string> expected{"Great",       "Terrific",   "Insane",   "Crazy",       "Awesome",
                                          "Superb",      "Smashing",   "Easy",     "Perfect",     "Fantastic",
                                          "Amazing",     "Tremendous", "Stunning", "Splendid",    "Outstanding",
                                          "Impressive",  "Skillful",   "Excellent", "Exceptional", "Magnificent",
                                          "Glorious",    "Incredible"};
  EXPECT_EQ(LevelTextGenerator::Texts(), expected);
}

TEST(LevelTextGenerator, EveryWordComesOutWithAnExclamationMark) {
  // Seeding also sets the draw count back to zero, which the exact count at the end relies on.
  engine::Random::InitState(4);
  const std::vector<std::string>& words = LevelTextGenerator::Texts();
  std::set<std::string> seen;
  // With 22 words, 2000 picks give each about 91 hits, so an absent word means it can't be
  // reached.
  for (int i = 0; i < 2000; ++i) {
    const std::string text = LevelTextGenerator::GetLevelText();
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '!');
    const std::string word = text.substr(0, text.size() - 1);
    ASSERT_NE(std::find(words.begin(), words.end(), word), words.end()) << text;
    seen.insert(word);
  }
  EXPECT_EQ(seen.size(), words.size());  // the last word is reachable too
  EXPECT_EQ(engine::Random::DrawCount(), 2000u);
}

}  // namespace
}  // namespace Varnox
