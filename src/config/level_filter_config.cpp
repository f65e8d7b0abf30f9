/*
 * Turns short filter texts into typed conditions for choosing levels. FromJson lifts the raw texts
 * out of a JSON object, InitConfig sends the level text to ParseLevel and the count texts to
 * ParseEqualityInt, and each result that parses is stored under its key. Every filter text ends in
 * '&' or '|', which becomes its logic type. The filters stand apart from one another: a text that
 * fails is logged and skipped, and the rest are still read.
 */
#include "config/level_filter_config.h"

#include <nlohmann/json.hpp>

#include "config/config_text.h"
#include "config/level_number_list.h"
#include "engine/core/log.h"
#include "engine/core/parse_int.h"

namespace Varnox {
namespace {

using LevelFilter = EqualityData<std::vector<int32_t>>;

// Shared by ParseLevel and ParseEqualityInt, so a line with this text can come from either one.
constexpr std::string_view kLogicCharacterError = "ParseEqualityInt LogicCharacter Error with data: ";

bool IsLogicCharacter(char c) { return c == '&' || c == '|'; }

// Failures of the filter parsers are ordinary lines, not errors.
// The text is echoed cut to a readable length.
bool Fail(std::string_view message, std::string_view data) {
  engine::Log::Infof("{}{}", message, engine::Log::Excerpt(data));
  return false;
}

// One item of a level filter. `piece` keeps its blanks: the halves of a range are parsed with them
// (blanks at their ends pass, blanks inside fail), a single number without them.
bool ParseLevelItem(std::string_view piece, std::string_view data, LevelNumberList& list) {
  const std::string text = RemoveWhitespace(piece);
  // A dash anywhere means a range, so "-5" is split into an empty first half and "5".
  if (text.find('-') == std::string::npos) {
    const auto number = engine::ParseInt32(text);
    if (!number) return Fail("ParseLevel SingleNumber Parse Error with data: ", data);
    list.Add(*number);
    return true;
  }
  const auto parts = SplitKeepEmpty(piece, '-');
  if (parts.size() != 2) return Fail("ParseLevel MultiNumber Length Error with data: ", data);
  const auto first = engine::ParseInt32(parts[0]);
  if (!first) return Fail("ParseLevel MultiNumber FirstNumber Parse Error with data: ", data);
  const auto second = engine::ParseInt32(parts[1]);
  if (!second) return Fail("ParseLevel MultiNumber SecondNumber Parse Error with data: ", data);
  // Descending ranges are refused here, whereas the level order in Config accepts them.
  if (*first > *second) return Fail("ParseLevel First Number Greater with data: ", data);
  // A range past the cap counts as a malformed range.
  if (!list.AddRange(*first, *second)) return Fail("ParseLevel MultiNumber Length Error with data: ", data);
  return true;
}

// Missing, null and wrongly typed members all come back empty, which InitConfig takes as "no
// filter". Only the wrong type is logged, and it does not stop the other members from being read.
std::string MemberText(const nlohmann::json& object, const char* name, std::string_view source) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  engine::Log::Errorf("Level filters {}: member \"{}\" is not a text; ignored", source, name);
  return {};
}

}  // namespace

std::optional<LevelFilterModel> LevelFilterModel::FromJson(std::string_view json, std::string_view source) {
  nlohmann::json object;
  try {
    object = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    engine::Log::Errorf("Level filters {}: malformed JSON: {}", source, engine::Log::Excerpt(e.what()));
    return std::nullopt;
  }
  if (!object.is_object()) {
    engine::Log::Errorf("Level filters {}: the document is not a JSON object", source);
    return std::nullopt;
  }
  // The values go in by position, so their order must follow LevelFilterModel.
  return LevelFilterModel{MemberText(object, "l", source),  MemberText(object, "t", source),
                          MemberText(object, "p", source),  MemberText(object, "me", source),
                          MemberText(object, "c", source),  MemberText(object, "k", source)};
}

LevelFilterConfig& LevelFilterConfig::Instance() {
  static LevelFilterConfig instance;
  return instance;
}

// The instance starts with the built-in filters. A later InitConfig does not store anything for a
// key whose text is empty or fails to parse, so the filter set here is not overwritten in that
// case.
LevelFilterConfig::LevelFilterConfig() { AddTestData(); }

// The level text stands for 53 numbers, 1 to 50 plus three single ones, joined by Or. The counts
// read as less than 32 with Or, equal to 3 with And, and greater than 1 with And.
void LevelFilterConfig::AddTestData() {
  LevelFilterModel model;
  model.LevelData = "1-50, 53, 56, 68|";
  model.TrampolineCountData = "<32|";
  model.PassCountData = "=3&";
  model.KeyCountData = ">1&";
  InitConfig(model);
}

void LevelFilterConfig::InitConfig(const LevelFilterModel& levelFilterModel) {
  if (!levelFilterModel.LevelData.empty()) {
    // A level filter without numbers is not stored, even if it parsed.
    if (auto filter = ParseLevel(levelFilterModel.LevelData); filter && !filter->Data.empty()) {
      Store(LevelFilterKey::Level, std::move(*filter));
    }
  }
  // Holds pointers to the model's strings, not copies, so the table must not outlive this call.
  const std::pair<LevelFilterKey, const std::string*> counts[] = {
      {LevelFilterKey::Trampoline, &levelFilterModel.TrampolineCountData},
      {LevelFilterKey::PassCount, &levelFilterModel.PassCountData},
      {LevelFilterKey::MovingEnemyCount, &levelFilterModel.MovingEnemyCountData},
      {LevelFilterKey::CoinCount, &levelFilterModel.CoinCountData},
      {LevelFilterKey::KeyCount, &levelFilterModel.KeyCountData},
  };
  for (const auto& [key, text] : counts) {
    if (text->empty()) continue;
    if (auto filter = ParseEqualityInt(*text)) Store(key, *filter);
  }
}

// "1-3,7&" gives 1, 2, 3, 7 with And. Items are parsed before the logic character is checked, so a
// text with both faults logs the item's error.
std::optional<LevelFilter> LevelFilterConfig::ParseLevel(std::string_view data) {
  // The last character is the logic character; the items are everything before it.
  LevelNumberList list;
  for (const std::string_view piece : SplitKeepEmpty(WithoutLastCharacter(data), ',')) {
    if (!ParseLevelItem(piece, data, list)) return std::nullopt;
  }
  // The empty test must come first, because back() on an empty view is undefined.
  if (data.empty() || !IsLogicCharacter(data.back())) {
    Fail(kLogicCharacterError, data);
    return std::nullopt;
  }
  // The comparison is fixed at EqualTo, since a level text has no comparison character.
  return LevelFilter{std::move(list).Take(), EqualityType::EqualTo, GetLogicType(data.back())};
}

std::optional<EqualityData<int32_t>> LevelFilterConfig::ParseEqualityInt(std::string_view data) {
  // The shortest valid text is a comparison, one digit and a logic character. Three characters are
  // at least three bytes, so front(), back() and the substr below stay in range.
  if (CharacterCount(data) < 3) {
    Fail("ParseEqualityInt DataLength Error with data: ", data);
    return std::nullopt;
  }
  const char first = data.front();
  if (first != '<' && first != '=' && first != '>') {
    Fail("ParseEqualityInt EqualityCharacter Error with data: ", data);
    return std::nullopt;
  }
  if (!IsLogicCharacter(data.back())) {
    Fail(kLogicCharacterError, data);
    return std::nullopt;
  }
  // Takes what lies between the first and last byte: "<32|" has size 4, so two bytes from index 1
  // give "32", with LessThan and Or.
  const auto number = engine::ParseInt32(data.substr(1, data.size() - 2));
  if (!number) {
    Fail("ParseEqualityInt Number Parse Error with data: ", data);
    return std::nullopt;
  }
  return EqualityData<int32_t>{*number, GetEqualityType(first), GetLogicType(data.back())};
}

// Anything other than '|' counts as And, so callers check IsLogicCharacter first.
LogicType LevelFilterConfig::GetLogicType(char character) { return character == '|' ? LogicType::Or : LogicType::And; }

EqualityType LevelFilterConfig::GetEqualityType(char character) {
  switch (character) {
    case '>': return EqualityType::GreaterThan;
    case '<': return EqualityType::LessThan;
    // '=' lands here, and so would any unknown character; ParseEqualityInt has refused those
    // beforehand.
    default: return EqualityType::EqualTo;
  }
}

// The namespace qualifier is needed: without it the name would find this member and call itself
// forever.
std::string LevelFilterConfig::RemoveWhitespace(std::string_view input) { return Varnox::RemoveWhitespace(input); }

bool LevelFilterConfig::TryParseNumber(std::string_view numberText) { return engine::ParseInt32(numberText).has_value(); }

}  // namespace Varnox
