// The level-filter texts: every input goes through the level filter and the count filter parsers,
// and an input that looks like a JSON object also through LevelFilterModel::FromJson + InitConfig.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/level_filter_config.h"
#include "fuzz_check.h"

namespace {
// Needs a non-empty text, since back() on an empty view is undefined; the count branch checks the
// length before it calls this. A text ending in '|' expects Or, and one with any other last
// character expects And.
Varnox::LogicType ExpectedLogic(std::string_view text) {
  return text.back() == '|' ? Varnox::LogicType::Or : Varnox::LogicType::And;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::Check;
  using Varnox::LevelFilterConfig;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto level = LevelFilterConfig::ParseLevel(text)) {
    Check(!level->Data.empty(), "a level filter without levels");
    Check(text.back() == '&' || text.back() == '|', "a level filter without logic character");
    Check(level->LogicType == ExpectedLogic(text), "wrong logic type");
    Check(level->EqualityType == Varnox::EqualityType::EqualTo, "a level filter that is not EqualTo");
    Check(fuzz::NoRepeats(level->Data), "a level listed twice");
  }
  if (const auto count = LevelFilterConfig::ParseEqualityInt(text)) {
    Check(text.size() >= 3, "a count filter shorter than three characters");
    Check(count->LogicType == ExpectedLogic(text), "wrong logic type");
  }
  // Only the very first byte decides, so JSON behind leading white space skips this branch.
  if (!text.empty() && text.front() == '{') {
    // Static, so filters set by one input are still there for the next. The PassCount check also
    // runs when FromJson refuses the text, so it covers the untouched config too.
    static LevelFilterConfig config;
    if (const auto model = Varnox::LevelFilterModel::FromJson(text, "fuzz input")) config.InitConfig(*model);
    Check(config.GetValue<int32_t>(Varnox::LevelFilterKey::PassCount).has_value(), "the sample PassCount filter is gone");
  }
  return 0;
}
