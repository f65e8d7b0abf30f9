/*
 * Tests the text parsers for count and level filters, the config that stores their results by key,
 * and the JSON reader that supplies the texts. Both parse tables go through CheckRow, which
 * compares the result and the exact log lines for a text. The config tests then fill a config by
 * construction, InitConfig or Add, and read it back with GetValue, which needs the right key and
 * the right data type. A rejected filter text gives an empty result and an info line, while a bad
 * JSON document or member gives an error line.
 */
#include "config/level_filter_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

using Varnox::EqualityData;
using Varnox::EqualityType;
using Varnox::LevelFilterConfig;
using Varnox::LevelFilterKey;
using Varnox::LevelFilterModel;
using Varnox::LogicType;
using LevelFilter = EqualityData<std::vector<int32_t>>;
using CountFilter = EqualityData<int32_t>;

// Both ends are included, so Span(1, 3) gives 1, 2, 3, and a first above last gives an empty list.
// The counter has to step past last to end the loop, so last must stay below the largest int32_t.
std::vector<int32_t> Span(int32_t first, int32_t last) {
  std::vector<int32_t> out;
  for (int32_t n = first; n <= last; ++n) out.push_back(n);
  return out;
}

std::vector<int32_t> SampleLevels() {
  // The order counts, because vectors compare element by element: 1 to 50 come first, then the
  // three single numbers, 53 entries in all.
  auto levels = Span(1, 50);
  levels.insert(levels.end(), {53, 56, 68});
  return levels;
}

// Failures are ordinary lines: the fixed message followed by the whole text.
template <typename Parse, typename Result>
void CheckRow(Parse parse, const std::string& text, const std::optional<Result>& expected, const std::string& message) {
  // The capture has to start before the parse, and a new one for each row keeps the lines of
  // earlier rows out of the comparison.
  engine::LogCapture cap;
  EXPECT_EQ(parse(text), expected) << '"' << text << '"';
  // An empty message stands for an accepted text and expects no info line at all; otherwise
  // exactly one line is expected, so a parser that reported two problems for one text would fail
  // here.
  const auto lines = message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message + text};
  EXPECT_EQ(cap.Infos(), lines) << '"' << text << '"';
  EXPECT_TRUE(cap.Errors().empty());
}

// A count filter is one comparison character, a number and one logic character. The rows also fix
// the order of the checks: "=3" fails on length before its last character is looked at, and "=3& "
// fails on the trailing blank before "3&" is tried as a number.
TEST(LevelFilterParseTest, CountFilters) {
  struct Row {
    std::string text;
    std::optional<CountFilter> expected;
    std::string message;
  };
  const std::string length = "ParseEqualityInt DataLength Error with data: ";
  const std::string equality = "ParseEqualityInt EqualityCharacter Error with data: ";
  const std::string logic = "ParseEqualityInt LogicCharacter Error with data: ";
  const std::string number = "ParseEqualityInt Number Parse Error with data: ";
  // "<-2&" splits into '<', "-2" and '&'. Blanks around the number are accepted, as in "= 3 &",
  // but not inside it, as in "1 2". One sign may lead the number, two may not. 2147483648 is one
  // more than int32_t can hold, so it must fail and not wrap round.
  const Row rows[] = {
      {"<32|", CountFilter{32, EqualityType::LessThan, LogicType::Or}, ""},
      {"=3&", CountFilter{3, EqualityType::EqualTo, LogicType::And}, ""},
      {">1&", CountFilter{1, EqualityType::GreaterThan, LogicType::And}, ""},
      {"=0|", CountFilter{0, EqualityType::EqualTo, LogicType::Or}, ""},
      {"<-2&", CountFilter{-2, EqualityType::LessThan, LogicType::And}, ""},
      {"= 3 &", CountFilter{3, EqualityType::EqualTo, LogicType::And}, ""},
      {">+7|", CountFilter{7, EqualityType::GreaterThan, LogicType::Or}, ""},
      {" =3&", std::nullopt, equality},
      {"=3& ", std::nullopt, logic},
      {"=3", std::nullopt, length},
      {"=&", std::nullopt, length},
      {"", std::nullopt, length},
      {"=\u00E9", std::nullopt, length},  // two characters, three bytes
      {"~3&", std::nullopt, equality},
      {"=3x", std::nullopt, logic},
      {"=x&", std::nullopt, number},
      {"=1 2&", std::nullopt, number},
      {"=+-3&", std::nullopt, number},
      {"=2147483648|", std::nullopt, number},
      {"=\u00A03&", std::nullopt, number},  // a no-break space is not a blank to the number parse
  };
  for (const auto& row : rows) CheckRow(&LevelFilterConfig::ParseEqualityInt, row.text, row.expected, row.message);
}

// A level filter has no comparison character, so accepted rows carry EqualTo. The last character
// is set aside, the rest is split at commas, and the numbers are parsed before the logic character
// is checked: "x" therefore reports an empty number, not a bad logic character.
TEST(LevelFilterParseTest, LevelFilters) {
  struct Row {
    std::string text;
    std::optional<LevelFilter> expected;
    std::string message;
  };
  const std::string single = "ParseLevel SingleNumber Parse Error with data: ";
  // This message covers two cases: a part with more than one dash, such as "1-2-3", and a range
  // that would exceed the limit on range numbers.
  const std::string length = "ParseLevel MultiNumber Length Error with data: ";
  const std::string first = "ParseLevel MultiNumber FirstNumber Parse Error with data: ";
  const std::string second = "ParseLevel MultiNumber SecondNumber Parse Error with data: ";
  const std::string greater = "ParseLevel First Number Greater with data: ";
  // The level parser reports a bad last character under the name of the count parser, so the
  // expected prefix names that function here too.
  const std::string logic = "ParseEqualityInt LogicCharacter Error with data: ";
  // "3,1-3|" gives 3, 1, 2, because a repeated number keeps its first place. Blanks are dropped
  // inside a single number, so "1 0" is 10, but either side of a range rejects them. "-3" reads as
  // a range with an empty first side. A range of 10000 numbers is accepted and one of 10001 is
  // refused.
  const Row rows[] = {
      {"1-50, 53, 56, 68|", LevelFilter{SampleLevels(), EqualityType::EqualTo, LogicType::Or}, ""},
      {"3,1-3|", LevelFilter{{3, 1, 2}, EqualityType::EqualTo, LogicType::Or}, ""},
      {"1 0|", LevelFilter{{10}, EqualityType::EqualTo, LogicType::Or}, ""},
      {" 1 - 2 &", LevelFilter{{1, 2}, EqualityType::EqualTo, LogicType::And}, ""},
      {"4-4,4&", LevelFilter{{4}, EqualityType::EqualTo, LogicType::And}, ""},
      {"5-3&", std::nullopt, greater},
      {"1-2-3|", std::nullopt, length},
      {"1,,2|", std::nullopt, single},
      {"x", std::nullopt, single},
      {"", std::nullopt, single},
      {"1 0-20|", std::nullopt, first},
      {"-3|", std::nullopt, first},
      {"1-2 0|", std::nullopt, second},
      {"1\u00A0-3|", std::nullopt, first},
      {"1-50", std::nullopt, logic},  // read as the range 1-5 before the check
      {"7\u00E9", std::nullopt, logic},  // the whole last character is set aside
      {"1-10000|", LevelFilter{Span(1, 10000), EqualityType::EqualTo, LogicType::Or}, ""},
      {"1-10001|", std::nullopt, length},
      {"1-2000000000&", std::nullopt, length},
  };
  for (const auto& row : rows) CheckRow(&LevelFilterConfig::ParseLevel, row.text, row.expected, row.message);
}

TEST(LevelFilterConfigTest, ConstructionStoresTheSampleFilters) {
  engine::LogCapture cap;
  // The constructor parses its own sample texts, and the capture above shows that none of them is
  // reported.
  const LevelFilterConfig config;
  EXPECT_TRUE(cap.Lines().empty());

  EXPECT_EQ(config.GetValue<std::vector<int32_t>>(LevelFilterKey::Level),
            (LevelFilter{SampleLevels(), EqualityType::EqualTo, LogicType::Or}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::Trampoline), (CountFilter{32, EqualityType::LessThan, LogicType::Or}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::PassCount), (CountFilter{3, EqualityType::EqualTo, LogicType::And}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::KeyCount), (CountFilter{1, EqualityType::GreaterThan, LogicType::And}));
  // These two keys have no sample filter, and the lookup must say so with an empty result, not
  // with a filter on zero.
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::MovingEnemyCount), std::nullopt);
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::CoinCount), std::nullopt);
  // The wrong data type finds nothing.
  EXPECT_EQ(config.GetValue<float>(LevelFilterKey::PassCount), std::nullopt);
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::Level), std::nullopt);
  EXPECT_EQ(config.GetValue<std::vector<int32_t>>(LevelFilterKey::PassCount), std::nullopt);

  EXPECT_EQ(&LevelFilterConfig::Instance(), &LevelFilterConfig::Instance());
  // Tests here that change filters do so on a local config, so the shared one still holds the
  // sample values.
  EXPECT_EQ(LevelFilterConfig::Instance().GetValue<int32_t>(LevelFilterKey::PassCount), config.GetValue<int32_t>(LevelFilterKey::PassCount));
}

// A second InitConfig replaces the filters it parses; a text that fails keeps the stored filter.
TEST(LevelFilterConfigTest, InitConfigReplacesExistingKeys) {
  LevelFilterConfig config;
  LevelFilterModel model;
  model.LevelData = "2-4&";
  // 'b' is not a comparison character, so this text fails at once and the trampoline filter from
  // construction, "<32|", has to survive.
  model.TrampolineCountData = "bad";
  model.PassCountData = "=7|";
  model.CoinCountData = "<5&";
  engine::LogCapture cap;
  config.InitConfig(model);

  // Exactly one line is expected, so the model members not set above must not be reported as bad
  // texts.
  EXPECT_EQ(cap.Infos(), std::vector<std::string>{"ParseEqualityInt EqualityCharacter Error with data: bad"});
  EXPECT_EQ(config.GetValue<std::vector<int32_t>>(LevelFilterKey::Level),
            (LevelFilter{{2, 3, 4}, EqualityType::EqualTo, LogicType::And}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::Trampoline), (CountFilter{32, EqualityType::LessThan, LogicType::Or}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::PassCount), (CountFilter{7, EqualityType::EqualTo, LogicType::Or}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::CoinCount), (CountFilter{5, EqualityType::LessThan, LogicType::And}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::KeyCount), (CountFilter{1, EqualityType::GreaterThan, LogicType::And}));
}

TEST(LevelFilterConfigTest, AddKeepsAnExistingFilter) {
  LevelFilterConfig config;
  // Unlike InitConfig, Add does not overwrite: it returns false for a key that already has a
  // filter. CoinCount has none after construction, so the second Add below succeeds.
  EXPECT_FALSE(config.Add(LevelFilterKey::PassCount, CountFilter{9, EqualityType::LessThan, LogicType::Or}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::PassCount), (CountFilter{3, EqualityType::EqualTo, LogicType::And}));
  EXPECT_TRUE(config.Add(LevelFilterKey::CoinCount, CountFilter{9, EqualityType::LessThan, LogicType::Or}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::CoinCount), (CountFilter{9, EqualityType::LessThan, LogicType::Or}));
}

TEST(LevelFilterModelTest, ReadsTheMemberNames) {
  engine::LogCapture cap;
  // The unknown member "other" must be passed over without a log line, even though its value is
  // not a text.
  const auto model = LevelFilterModel::FromJson(
      R"({"l": "1-3|", "t": "<2&", "p": "=1|", "me": ">0&", "c": "=5|", "k": "<9&", "other": 1})", "filters.json");
  ASSERT_TRUE(model);
  EXPECT_TRUE(cap.Lines().empty());
  LevelFilterConfig config;
  config.InitConfig(*model);
  EXPECT_EQ(config.GetValue<std::vector<int32_t>>(LevelFilterKey::Level)->Data, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::Trampoline)->Data, 2);
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::PassCount)->Data, 1);
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::MovingEnemyCount)->EqualityType, EqualityType::GreaterThan);
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::CoinCount)->Data, 5);
  EXPECT_EQ(config.GetValue<int32_t>(LevelFilterKey::KeyCount)->Data, 9);
}

TEST(LevelFilterModelTest, BadDocumentsAreNamedErrors) {
  engine::LogCapture cap;
  EXPECT_EQ(LevelFilterModel::FromJson("[]", "filters.json"), std::nullopt);
  EXPECT_EQ(LevelFilterModel::FromJson("{", "filters.json"), std::nullopt);
  // The text is well-formed JSON, but 1e400 is beyond the range of a double, so the parser reports
  // an overflow.
  EXPECT_EQ(LevelFilterModel::FromJson(R"({"l": 1e400})", "filters.json"), std::nullopt);
  // A member of the wrong type costs only itself: "p" stays empty with an error, and "k" is still
  // read.
  const auto model = LevelFilterModel::FromJson(R"({"p": 3, "k": "<9&"})", "filters.json");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->PassCountData, "");
  EXPECT_EQ(model->KeyCountData, "<9&");

  const auto errors = cap.Errors();
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Level filters filters.json: the document is not a JSON object");
  // Searching backwards from position 0 can match only at the start, so this compares the prefix
  // and leaves the rest of the library's message open.
  EXPECT_EQ(errors[1].rfind("Level filters filters.json: malformed JSON: [json.exception.parse_error.101]", 0), 0u);
  EXPECT_EQ(errors[2], "Level filters filters.json: malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'");
  EXPECT_EQ(errors[3], "Level filters filters.json: member \"p\" is not a text; ignored");
}

}  // namespace
