#pragma once
// Praise words shown when a level goes well ("Superb!").
#include <string>
#include <vector>

namespace Varnox {

class LevelTextGenerator {
 public:
  LevelTextGenerator() = delete;

  // A uniformly drawn word of Texts() followed by "!" (one draw of the shared engine generator).
  [[nodiscard]] static std::string GetLevelText();

  // The 22 words in their fixed order.
  [[nodiscard]] static const std::vector<std::string>& Texts();

 private:
  static std::vector<std::string> InitLevelTexts();
};

}  // namespace Varnox
