/*
 * These tests cover the reader that turns remote configuration into typed game settings.
 * ParseLevel is tested alone first, then whole reads through a fixture that owns its service and
 * loaded event, and last the process-wide instance. A read happens when the reader is built, if
 * the service is present, and again each time the loaded event is raised. Values a later read does
 * not supply keep their earlier ones, and a levelConfig that cannot be read at all ends that read
 * before the other keys. Error lines are compared almost word for word, so changing a message
 * means changing it here too.
 */
#include "test_world.h"
#include "config/config.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "config/level_number_list.h"
#include "engine/core/log.h"

namespace {

using Varnox::Config;
using Order = std::optional<std::vector<int32_t>>;

// Both ends are included; the result is empty when first is greater than last.
std::vector<int32_t> Span(int32_t first, int32_t last) {
  std::vector<int32_t> out;
  for (int32_t n = first; n <= last; ++n) out.push_back(n);
  return out;
}

TEST(ConfigParseLevelTest, OrderTexts) {
  // An expected nullopt means the whole text is refused: one bad piece discards the good ones as
  // well.
  struct Row {
    std::string text;
    Order expected;
    std::string error;  // the error line's fixed message; empty for none
  };
  // Each message is followed by the complete order text, not just the piece that failed.
  const std::string single = "Config ParseLevel SingleNumber Parse Error with data: ";
  const std::string length = "Config ParseLevel MultiNumber Length Error with data: ";
  const std::string first = "Config ParseLevel MultiNumber FirstNumber Parse Error with data: ";
  const std::string second = "Config ParseLevel MultiNumber SecondNumber Parse Error with data: ";
  // "1-5,8,3" gives 1 to 5 and 8, as the 3 is already there and the first occurrence keeps its
  // place. A range may run downwards, and white space is dropped even inside a number, so "1 0" is
  // 10. A piece is split at its dashes: "-3" has an empty first number, "3-" an empty second one,
  // and "1-2-3" and "--" have three parts, which is a length error. 2147483648 is one more than an
  // int32_t can hold.
  const Row rows[] = {
      {"1-5,8,3", std::vector<int32_t>{1, 2, 3, 4, 5, 8}, ""},
      {"10-7, 2", std::vector<int32_t>{10, 9, 8, 7, 2}, ""},
      {" 4 , 6 - 9 ", std::vector<int32_t>{4, 6, 7, 8, 9}, ""},
      // Tab, no-break space, em space, line feed and ideographic space are all white space.
      {"\t4\u00A0,\u20036-\n9\u3000", std::vector<int32_t>{4, 6, 7, 8, 9}, ""},
      {"1 0", std::vector<int32_t>{10}, ""},
      {"5,1-3,5,2", std::vector<int32_t>{5, 1, 2, 3}, ""},
      {"+2-+4", std::vector<int32_t>{2, 3, 4}, ""},
      {"2147483645-2147483647", std::vector<int32_t>{2147483645, 2147483646, 2147483647}, ""},
      {"1,,2", std::nullopt, single},
      {"1,2,", std::nullopt, single},
      {"", std::nullopt, single},
      {"2147483648", std::nullopt, single},
      {"1\xC2", std::nullopt, single},
      {"1\xC0\xA0", std::nullopt, single},  // an overlong encoding of a space is not white space
      {"-3", std::nullopt, first},
      {"1-2-3", std::nullopt, length},
      {"--", std::nullopt, length},
      {"3-x", std::nullopt, second},
      {"3-", std::nullopt, second},
  };
  for (const auto& row : rows) {
    engine::LogCapture cap;
    EXPECT_EQ(Config::ParseLevel(row.text), row.expected) << row.text;
    // An accepted text must log nothing, so its expected list is empty.
    const auto expected = row.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.error + row.text};
    EXPECT_EQ(cap.Errors(), expected) << row.text;
    EXPECT_TRUE(cap.Infos().empty());
  }
}

// Ranges may span 10,000 numbers together, repeats counted; more is refused like a malformed range.
TEST(ConfigParseLevelTest, RangesAreCapped) {
  // The texts below are written for this limit; changing it stops the build here instead of
  // leaving tests that no longer touch the boundary.
  static_assert(Varnox::LevelNumberList::kMaxRangeNumbers == 10000);
  EXPECT_EQ(Config::ParseLevel("1-10000"), Span(1, 10000));
  // 5000 + 5000 numbers reach the cap exactly, although the result holds just 5000 because repeats
  // are dropped.
  EXPECT_EQ(Config::ParseLevel("1-5000,5000-1"), Span(1, 5000));
  EXPECT_EQ(Config::ParseLevel("20000,1-10000,20001")->size(), 10002u) << "single numbers do not count";
  // The near misses are one over: "1-10001", and "1-5000,5000-10000" with 5000 + 5001 = 10001.
  // "0-2147483647" spans 2147483648 numbers, a count that does not itself fit in an int32_t.
  for (const std::string text : {"1-10001", "1-2000000000", "2000000000-1", "1-5000,5000-10000", "0-2147483647"}) {
    engine::LogCapture cap;
    EXPECT_EQ(Config::ParseLevel(text), std::nullopt) << text;
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"Config ParseLevel MultiNumber Length Error with data: " + text});
  }
}

// A reader over a service and loaded event of the test's own, so readers elsewhere in the process
// never see these notifications.
class ConfigReadTest : public ::testing::Test {
 protected:
  // The reader asks the lambda for the service at each read, so flipping m_Present takes effect on
  // a reader that already exists. The lambda holds the fixture's this, so a reader must not
  // outlive the test; the tests keep theirs in local variables.
  std::unique_ptr<Config> Make() {
    return std::make_unique<Config>([this]() -> engine::RemoteConfig* { return m_Present ? &m_Service : nullptr; },
                                    m_Loaded);
  }
  // Changes what the service holds without raising the event, so an existing reader keeps its old
  // values until Notify or a raise.
  void Load(const nlohmann::json& values) { m_Service.LoadText(values.dump()); }
  // The values must be in place before the event is raised, because the reader reads them during
  // the call.
  void Notify(const nlohmann::json& values) {
    Load(values);
    m_Loaded.Raise();
  }

  // This name appears in the reader's error lines, so the expected texts below depend on it.
  engine::FileRemoteConfig m_Service{"remote_config.json"};
  engine::RemoteConfigLoadedEvent m_Loaded;
  // When false, the lambda returns null, as if the game had no remote configuration service.
  bool m_Present = true;
};

TEST_F(ConfigReadTest, ReadsEveryKeyAtOnceWhenTheServiceIsPresent) {
  // levelConfig is a text that itself contains JSON, hence the raw string inside the object. Its
  // unknown member "other" is ignored without a log line, and "3-1,7" becomes 3, 2, 1, 7.
  Load({{"levelConfig", R"({"lo": "3-1,7", "ls": "B", "other": 1})"},
        {"interstitialStart", 0},
        {"interstitialInterval", 30},
        {"bannerActive", 2},
        {"testName", "T"}});
  engine::LogCapture cap;
  const auto config = Make();

  EXPECT_TRUE(cap.Lines().empty());
  ASSERT_TRUE(config->GetLevelData());
  EXPECT_EQ(config->GetLevelData()->LevelOrder, (std::vector<int32_t>{3, 2, 1, 7}));
  EXPECT_EQ(config->GetLevelData()->LevelSet, "B");
  EXPECT_EQ(config->GetIntersititialLevelStart(), 0) << "0 is usable";
  EXPECT_EQ(config->GetIntersititialIntervalSeconds(), 30);
  EXPECT_EQ(config->GetBannerActive(), true);
  EXPECT_EQ(config->GetTestName(), "T");
  EXPECT_TRUE(config->RemoteConfigInited);
  // The reader subscribes even though its first read succeeded, so that later changes reach it.
  EXPECT_EQ(m_Loaded.Count(), 1u);
}

TEST_F(ConfigReadTest, WithoutServiceWaitsForTheNotification) {
  m_Present = false;
  engine::LogCapture cap;
  const auto config = Make();
  int inited = 0;
  // Added after construction, so it counts just the reads that notifications cause.
  config->OnRemoteConfigInited.push_back([&] { ++inited; });
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_FALSE(config->RemoteConfigInited);

  // A notification while the service is gone stops the read at the first key.
  m_Service.LoadText(R"({"testName": "T"})");
  m_Loaded.Raise();
  EXPECT_EQ(cap.Errors(), std::vector<std::string>{"Config ReadConfigValues General with exception: the remote "
                                                   "configuration service is not present --- innerexception: "});
  EXPECT_FALSE(config->RemoteConfigInited);
  EXPECT_EQ(inited, 1);

  m_Present = true;
  // Raised again without loading anything: the text from before is still in the service and is now
  // picked up.
  m_Loaded.Raise();
  EXPECT_EQ(config->GetTestName(), "T");
  EXPECT_TRUE(config->RemoteConfigInited);
  EXPECT_EQ(inited, 2);
  EXPECT_FALSE(config->GetLevelData()) << "no levelConfig supplied";
}

TEST_F(ConfigReadTest, OnlyNonNegativeIntegersAreUsable) {
  struct Row {
    nlohmann::json value;  // null: key not supplied
    std::optional<bool> banner;
    std::optional<int32_t> start;
  };
  // One value feeds both a bool key and an int key. 2 gives true and 2, while 0 gives false and 0,
  // which is different from no value. A negative number gives neither. The text "5" is read as the
  // number 5, but "five" is not usable.
  const Row rows[] = {
      {2, true, 2}, {0, false, 0}, {1, true, 1}, {-1, std::nullopt, std::nullopt}, {-7, std::nullopt, std::nullopt},
      {nullptr, std::nullopt, std::nullopt}, {"5", true, 5}, {"five", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    // Starts as an empty object because a default json value is null, and would be written as the
    // text null instead of {}.
    nlohmann::json doc = nlohmann::json::object();
    if (!row.value.is_null()) doc = {{"bannerActive", row.value}, {"interstitialStart", row.value}};
    Load(doc);
    const auto config = Make();
    EXPECT_EQ(config->GetBannerActive(), row.banner) << row.value;
    EXPECT_EQ(config->GetIntersititialLevelStart(), row.start) << row.value;
  }
}

TEST_F(ConfigReadTest, LaterReadsKeepWhatTheyDoNotSupply) {
  Load({{"levelConfig", R"({"lo": "1-3", "ls": "A"})"}, {"testName", "first"}, {"interstitialStart", 2}});
  const auto config = Make();
  // Neither of these notifications supplies anything usable, and the start level of -1 is refused
  // as negative, so each setting keeps its value from the first read.
  for (const std::string unusable : {"_Invalid_", ""}) {
    Notify({{"levelConfig", unusable}, {"interstitialStart", -1}});
    ASSERT_TRUE(config->GetLevelData());
    EXPECT_EQ(config->GetLevelData()->LevelOrder, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(config->GetLevelData()->LevelSet, "A");
    EXPECT_EQ(config->GetTestName(), "first");
    EXPECT_EQ(config->GetIntersititialLevelStart(), 2);
  }
  // This levelConfig has no "ls". Order and set are replaced together, so the earlier set "A" is
  // lost and not carried over.
  Notify({{"levelConfig", R"({"lo": "9"})"}, {"testName", "second"}});
  EXPECT_EQ(config->GetLevelData()->LevelOrder, std::vector<int32_t>{9});
  EXPECT_EQ(config->GetLevelData()->LevelSet, std::nullopt) << "the whole level data is replaced";
  EXPECT_EQ(config->GetTestName(), "second");
}

TEST_F(ConfigReadTest, OrderSyntaxErrorKeepsTheLevelSetAndReadsOn) {
  // The piece "a" spoils the order alone: the set beside it and the keys after it are still read,
  // and the read counts as successful.
  Load({{"levelConfig", R"({"lo": "1,a", "ls": "B"})"}, {"testName", "T"}, {"bannerActive", 0}});
  engine::LogCapture cap;
  const auto config = Make();

  EXPECT_EQ(cap.Errors(), std::vector<std::string>{"Remote config remote_config.json: key \"levelConfig\": member \"lo\": "
                                                   "Config ParseLevel SingleNumber Parse Error with data: 1,a"});
  ASSERT_TRUE(config->GetLevelData());
  EXPECT_EQ(config->GetLevelData()->LevelOrder, std::nullopt);
  EXPECT_EQ(config->GetLevelData()->LevelSet, "B");
  EXPECT_EQ(config->GetTestName(), "T");
  EXPECT_EQ(config->GetBannerActive(), false);
  EXPECT_TRUE(config->RemoteConfigInited);
}

TEST_F(ConfigReadTest, MissingOrderTextGivesAnEmptyOrder) {
  // An absent "lo" and a null one are treated alike. The result is an empty order, unlike the
  // nullopt that a syntax error leaves, so the two cases can be told apart.
  for (const std::string levelConfig : {R"({"ls": "B"})", R"({"lo": null, "ls": "B"})"}) {
    Load({{"levelConfig", levelConfig}});
    engine::LogCapture cap;
    const auto config = Make();
    EXPECT_EQ(cap.Errors(),
              std::vector<std::string>{"Remote config remote_config.json: key \"levelConfig\": Config Parse level "
                                       "exception: the level order text \"lo\" is missing --- data: "});
    ASSERT_TRUE(config->GetLevelData());
    EXPECT_EQ(config->GetLevelData()->LevelOrder, std::vector<int32_t>{});
    EXPECT_EQ(config->GetLevelData()->LevelSet, "B");
    EXPECT_TRUE(config->RemoteConfigInited);
  }
}

TEST_F(ConfigReadTest, UnreadableLevelConfigStopsTheRead) {
  struct Row {
    std::string levelConfig;
    std::string line;  // the whole line, or its start when the JSON reader's own text follows
  };
  const std::string general =
      "Remote config remote_config.json: key \"levelConfig\": Config ReadConfigValues General with exception: ";
  // The first three rows fail in the JSON reader: plain words, a missing closing brace, and 1e400,
  // which is beyond the range of a double. The others are valid JSON of the wrong shape, either
  // not an object or with a member that is not a text.
  const Row rows[] = {
      {"not json", general + "levelConfig is not valid JSON --- innerexception: [json.exception.parse_error.101] parse error at line 1, column 2"},
      {R"({"lo": "1-3")", general + "levelConfig is not valid JSON --- innerexception: [json.exception.parse_error.101]"},
      {R"({"lo": "1", "ls": 1e400})", general + "levelConfig is not valid JSON --- innerexception: [json.exception.out_of_range.406]"},
      {"[1, 2]", general + "levelConfig is not a JSON object --- innerexception: "},
      {"null", general + "levelConfig is not a JSON object --- innerexception: "},
      {R"({"lo": 5})", general + "levelConfig member \"lo\" is not a text --- innerexception: "},
      {R"({"lo": "1", "ls": ["B"]})", general + "levelConfig member \"ls\" is not a text --- innerexception: "},
  };
  for (const auto& row : rows) {
    // A good first read puts order 4 in place, so the test can show that the failed read does not
    // disturb it.
    Load({{"levelConfig", R"({"lo": "4"})"}});
    const auto config = Make();
    int inited = 0;
    config->OnRemoteConfigInited.push_back([&] { ++inited; });
    // The good read has set the flag, and a failure does not clear it, so it is reset by hand to
    // show that a failed read does not set it either.
    config->RemoteConfigInited = false;  // as if the first read had failed too

    engine::LogCapture cap;
    // The other two keys hold usable values. That they stay unset shows that levelConfig is read
    // before them and that its failure ends the read.
    Notify({{"levelConfig", row.levelConfig}, {"interstitialStart", 4}, {"testName", "T"}});
    const auto errors = cap.Errors();
    ASSERT_EQ(errors.size(), 1u) << row.levelConfig;
    // A prefix test, as the text that the JSON library adds after these words is not fixed here.
    EXPECT_EQ(errors[0].rfind(row.line, 0), 0u) << errors[0];
    EXPECT_EQ(config->GetLevelData()->LevelOrder, std::vector<int32_t>{4}) << "the earlier order stays";
    EXPECT_EQ(config->GetIntersititialLevelStart(), std::nullopt) << "later keys are not read";
    EXPECT_EQ(config->GetTestName(), std::nullopt);
    EXPECT_FALSE(config->RemoteConfigInited);
    EXPECT_EQ(inited, 1) << "subscribers hear about failed reads too";
  }
}

// A huge value is named by its file and key and echoed cut, with its size, on one readable line.
TEST_F(ConfigReadTest, HugeTextsAreEchoedCutWithTheirSize) {
  std::string order;
  while (order.size() < 2400000) order += "1,2,3,";
  // The sole bad piece comes after 2,400,000 characters of valid single numbers, which do not
  // count towards the range cap. The error therefore concerns the x, while the echo shows the
  // start of the text.
  order += "x";
  // Forms a string that is never closed, so this row fails in the JSON reader and not in
  // ParseLevel.
  const std::string unterminated(2400000, 'a');
  struct Row {
    std::string levelConfig;
    std::string start;  // of the one error line
  };
  const std::string place = "Remote config remote_config.json: key \"levelConfig\": ";
  const Row rows[] = {
      {nlohmann::json{{"lo", order}}.dump(),
       place + "member \"lo\": Config ParseLevel SingleNumber Parse Error with data: 1,2,3,"},
      {"{\"lo\": \"" + unterminated, place + "Config ReadConfigValues General with exception: levelConfig is not valid JSON"},
  };
  for (const Row& row : rows) {
    Load({{"levelConfig", row.levelConfig}});
    engine::LogCapture cap;
    const auto config = Make();
    ASSERT_EQ(cap.Errors().size(), 1u);
    const std::string line = cap.Errors()[0];
    EXPECT_EQ(line.rfind(row.start, 0), 0u) << line.substr(0, 300);
    EXPECT_LT(line.size(), 800u);
    EXPECT_NE(line.find(" bytes in all)"), std::string::npos) << line.substr(0, 800);
  }
  engine::LogCapture cap;
  // No reader is involved: LoadText itself reports the unusable value true, and here the key is
  // the huge part. The size given is the key's 100,000 characters plus two.
  m_Service.LoadText(nlohmann::json{{std::string(100000, 'k'), true}}.dump());
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_LT(cap.Errors()[0].size(), 600u);
  EXPECT_NE(cap.Errors()[0].find("(100002 bytes in all)"), std::string::npos) << cap.Errors()[0].substr(0, 600);
}

// The flag says that some read has succeeded, not that the latest one did.
TEST_F(ConfigReadTest, InitedStaysTrueAfterAFailedRead) {
  Load({{"testName", "T"}});
  const auto config = Make();
  ASSERT_TRUE(config->RemoteConfigInited);
  engine::LogCapture cap;
  Notify({{"levelConfig", "{"}});
  EXPECT_EQ(cap.Errors().size(), 1u);
  EXPECT_TRUE(config->RemoteConfigInited);
  EXPECT_EQ(config->GetTestName(), "T");
}

// The game's reader is created on first use and follows the remote configuration of whichever
// table the game is bound to.
TEST(ConfigInstanceTest, FollowsTheBoundTablesService) {
  Config& config = Config::Instance();
  EXPECT_EQ(&Config::Instance(), &config);
  // The same reader goes through two tables in turn. With one table alone, a reader that held on
  // to the first service it saw would pass as well.
  for (const char* name : {"instance-test", "second-table"}) {
    testutil::BoundServices services;
    engine::FileRemoteConfig service("remote_config.json");
    service.NotifyTo(services.Table().remoteConfigLoaded);
    // The service has to be in the table before LoadText, because loading raises the table's event
    // and the reader looks the service up at that moment.
    services.Table().remoteConfig = &service;
    service.LoadText(std::string(R"({"testName": ")") + name + R"(", "levelConfig": "{\"lo\": \"2,1\"}"})");
    EXPECT_EQ(config.GetTestName(), name);
    ASSERT_TRUE(config.GetLevelData());
    EXPECT_EQ(config.GetLevelData()->LevelOrder, (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(config.RemoteConfigInited);
    // The service is declared after the table's owner and so is destroyed before it; without this
    // line the table would briefly point at a dead object.
    services.Table().remoteConfig = nullptr;
  }
}

}  // namespace
