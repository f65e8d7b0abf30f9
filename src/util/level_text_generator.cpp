/*
 * Picks a random praise word from a list built once and adds an exclamation mark.
 */
#include "util/level_text_generator.h"

#include "engine/core/random.h"

namespace Varnox {

std::vector<std::string> LevelTextGenerator::InitLevelTexts() {
  return {"Great",      "Terrific",   "Insane",      "Crazy",       "Awesome",     "Superb",
          "Smashing",   "Easy",       "Perfect",     "Fantastic",   "Amazing",     "Tremendous",
          "Stunning",   "Splendid",   "Outstanding", "Impressive",  "Skillful",    "Excellent",
          "Exceptional", "Magnificent", "Glorious",  "Incredible"};
}

const std::vector<std::string>& LevelTextGenerator::Texts() {
  // Built on the first call and then kept, so callers can hold on to the returned reference.
  static const std::vector<std::string> texts = InitLevelTexts();
  return texts;
}

std::string LevelTextGenerator::GetLevelText() {
  const std::vector<std::string>& texts = Texts();
  // The upper bound is exclusive: 22 words give an index of 0 to 21.
  return texts[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(texts.size())))] + "!";
}

}  // namespace Varnox
