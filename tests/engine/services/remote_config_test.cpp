/*
 * Checks how a JSON file of settings turns into string and integer lookups: which values are kept,
 * which are dropped with a log line, and what a reload does to earlier values and to listeners.
 * The fixture gives a test its own folder and Write puts the input there; the test then builds a
 * FileRemoteConfig on that path, opens a LogCapture and calls Reload. LinesAbout narrows the
 * captured lines to that path, so whole messages can be compared exactly. The last test needs no
 * file and exercises the event type alone.
 */
#include "engine/services/remote_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test.
class FileRemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Dir = fs::path(::testing::TempDir()) / (std::string("remote_config_") + info->name());
    // A run that died before TearDown may have left files under the same name, so they are cleared
    // first.
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  fs::path Write(const std::string& text, const std::string& name = "remote_config.json") {
    const fs::path path = m_Dir / name;
    // The unnamed stream closes at the end of this statement, so the bytes have left its buffer
    // before a caller reads the path. Binary mode keeps them exactly as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Lines about `path` only: other readers in the process may log on the loaded notification.
  static std::vector<std::string> LinesAbout(const std::vector<std::string>& lines, const fs::path& path) {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.find(path.string()) != std::string::npos) out.push_back(line);
    return out;
  }

  fs::path m_Dir;
};

TEST_F(FileRemoteConfigTest, ReadsStringsAndIntegers) {
  const auto path = Write(R"({"testName": "B", "interstitialStart": 3, "bannerActive": -1,
                              "levelConfig": "{\"lo\":\"1-5\"}", "padded": " 7 ", "big": 2147483647})");
  engine::FileRemoteConfig config(path);
  engine::LogCapture cap;
  config.Reload();

  EXPECT_TRUE(LinesAbout(cap.Errors(), path).empty());
  EXPECT_EQ(config.Count(), 6u);
  EXPECT_EQ(config.GetString("testName", "_Invalid_"), "B");
  // The inner JSON stays text: the parse undoes its escaped quotes once and goes no deeper.
  EXPECT_EQ(config.GetString("levelConfig", ""), R"({"lo":"1-5"})");
  EXPECT_EQ(config.GetInt("interstitialStart", -1), 3);
  EXPECT_EQ(config.GetInt("bannerActive", 5), -1);
  // The largest 32-bit integer, so the last value before the range check would drop the key.
  EXPECT_EQ(config.GetInt("big", 0), 2147483647);
  // Integers read as text; texts read as integers when they hold one.
  EXPECT_EQ(config.GetString("interstitialStart", ""), "3");
  EXPECT_EQ(config.GetInt("padded", 0), 7);
  // The key exists, but "B" holds no integer, so the fallback comes back just as for an absent
  // key.
  EXPECT_EQ(config.GetInt("testName", 42), 42);
  EXPECT_EQ(config.GetString("absent", "_Invalid_"), "_Invalid_");
  EXPECT_EQ(config.GetInt("absent", -1), -1);
}

// The fallback is -1, so a row that expects -1 is a text GetInt must refuse. 2147483648 is one
// past the largest 32-bit value and is refused, while -2147483648 is exactly the smallest and is
// taken. White space around the number is allowed, inside it is not.
TEST_F(FileRemoteConfigTest, GetIntTakesOnlyWholeIntegerTexts) {
  struct Row {
    const char* text;
    int32_t expected;
  };
  const Row rows[] = {{"+12", 12},          {"-4", -4},      {"\t9\n", 9},        {"4x", -1}, {"", -1},
                      {"+-5", -1},          {"1 2", -1},     {"2147483648", -1}, {"-2147483648", INT32_MIN},
                      {"0x10", -1},         {"1.5", -1},     {"+", -1}};
  for (const auto& row : rows) {
    engine::FileRemoteConfig config(m_Dir / "unused.json");
    // A single inner pair that starts with a string makes this the object {"k": text}, not an
    // array. dump() escapes the tab and newline of "\t9\n", so the parse gives them back
    // unchanged.
    config.LoadText(nlohmann::json{{"k", row.text}}.dump());
    EXPECT_EQ(config.GetInt("k", -1), row.expected) << '"' << row.text << '"';
  }
}

// One unusable value must not spoil its neighbours: of eight keys, seven are reported and dropped
// and "kept" still loads. "huge" is 2^32 and "low" is one below the smallest 32-bit integer.
TEST_F(FileRemoteConfigTest, OtherValueKindsAreLeftOutOneLineEach) {
  const auto path = Write(R"({"flag": true, "ratio": 0.5, "list": [1], "obj": {}, "none": null,
                              "huge": 4294967296, "low": -2147483649, "kept": "yes"})");
  engine::FileRemoteConfig config(path);
  engine::LogCapture cap;
  config.Reload();

  const std::string p = "Remote config " + path.string() + ": key ";
  // Keys come out in the document's sorted order.
  const std::vector<std::string> expected = {
      p + "\"flag\": a boolean is not a string or an integer; ignored",
      p + "\"huge\": integer 4294967296 is outside the 32-bit range; ignored",
      p + "\"list\": an array is not a string or an integer; ignored",
      p + "\"low\": integer -2147483649 is outside the 32-bit range; ignored",
      p + "\"none\": null is not a string or an integer; ignored",
      p + "\"obj\": an object is not a string or an integer; ignored",
      p + "\"ratio\": a fractional number is not a string or an integer; ignored",
  };
  EXPECT_EQ(LinesAbout(cap.Errors(), path), expected);
  EXPECT_EQ(config.Count(), 1u);
  EXPECT_EQ(config.GetString("kept", ""), "yes");
  // A dropped key reads like an absent one, not as the text "true".
  EXPECT_EQ(config.GetString("flag", "d"), "d");
}

TEST_F(FileRemoteConfigTest, MissingFileLoadsNothingWithOneInfoLine) {
  const fs::path path = m_Dir / "absent.json";
  engine::FileRemoteConfig config(path);
  engine::LogCapture cap;
  config.Reload();

  EXPECT_EQ(config.Count(), 0u);
  EXPECT_TRUE(LinesAbout(cap.Errors(), path).empty());
  // A fresh install has no file yet: the line says so as news, not as a failure.
  EXPECT_EQ(LinesAbout(cap.Infos(), path),
            std::vector<std::string>{"Remote config: none yet at " + path.string() +
                                     " (normal on a fresh install); the game uses its built-in values"});
}

// Each row must give exactly one error line and leave the config empty, whether the text fails to
// parse or parses to something other than an object.
TEST_F(FileRemoteConfigTest, BadDocumentsLoadNothingWithOneErrorLine) {
  struct Row {
    const char* text;
    const char* problem;  // start of the problem after the file name
  };
  // The first text is 10 characters long, so its error is at column 11, where the input ends.
  // 1e400 is too large for a double and raises a different exception type than the rows above it,
  // yet is reported under the same "malformed JSON" wording.
  const Row rows[] = {
      {R"({"a": "x",)", "malformed JSON: [json.exception.parse_error.101] parse error at line 1, column 11"},
      {"", "malformed JSON: [json.exception.parse_error.101] parse error at line 1, column 1"},
      {"{\"a\": \"\xff\"}", "malformed JSON: [json.exception.parse_error.101]"},
      {R"({"a": 1e400})", "malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {R"(["a", 1])", "the document is not a JSON object of keys and values; no values loaded"},
      {"12", "the document is not a JSON object of keys and values; no values loaded"},
  };
  for (const auto& row : rows) {
    const auto path = Write(row.text);
    engine::FileRemoteConfig config(path);
    engine::LogCapture cap;
    config.Reload();
    const auto errors = LinesAbout(cap.Errors(), path);
    // ASSERT leaves the test here when there is no line, before errors[0] is read.
    ASSERT_EQ(errors.size(), 1u) << row.text;
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // library's message goes on after the part listed in the row.
    EXPECT_EQ(errors[0].rfind("Remote config " + path.string() + ": " + row.problem, 0), 0u) << errors[0];
    EXPECT_EQ(config.Count(), 0u);
  }
}

TEST_F(FileRemoteConfigTest, UnreadablePathsAreErrors) {
  // A folder under the config's name: the path exists, so this is an error and not the
  // missing-file case.
  fs::create_directories(m_Dir / "folder.json");
  engine::FileRemoteConfig folder(m_Dir / "folder.json");
  engine::LogCapture cap;
  folder.Reload();
  EXPECT_EQ(LinesAbout(cap.Errors(), m_Dir / "folder.json"),
            std::vector<std::string>{"Remote config " + (m_Dir / "folder.json").string() +
                                     ": cannot read: not a regular file; no values loaded"});

  // One byte over the limit. Blanks alone would also fail to parse, so the single line about size
  // shows that the text never got that far.
  const auto big = Write(std::string(engine::FileRemoteConfig::kMaxFileBytes + 1, ' '), "big.json");
  engine::FileRemoteConfig tooBig(big);
  tooBig.Reload();
  EXPECT_EQ(LinesAbout(cap.Errors(), big),
            std::vector<std::string>{"Remote config " + big.string() + ": cannot read: larger than 4194304 bytes; no values loaded"});
}

TEST_F(FileRemoteConfigTest, ReloadReplacesEveryValueAndNotifiesItsNotification) {
  const auto path = Write(R"({"testName": "first", "interstitialStart": 1})");
  int loads = 0;
  // Declared before the config, so it is destroyed after it and the address given to NotifyTo
  // stays valid.
  engine::RemoteConfigLoadedEvent loaded;
  loaded.Add([&] { ++loads; });

  auto owned = std::make_unique<engine::FileRemoteConfig>(path);
  engine::FileRemoteConfig* config = owned.get();
  config->Reload();
  EXPECT_EQ(loads, 0) << "a service connected to no notification stays silent";

  config->NotifyTo(&loaded);
  config->Reload();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(config->GetString("testName", ""), "first");

  Write(R"({"testName": "second"})");
  config->Reload();
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(config->GetString("testName", ""), "second");
  EXPECT_EQ(config->GetInt("interstitialStart", -1), -1) << "values missing from the new file are gone";

  // Bad and missing files still notify, so waiting readers fall back to their defaults.
  Write("{");
  config->Reload();
  fs::remove(path);
  config->Reload();
  // Two from the good loads, one for the broken "{" and one for the removed file.
  EXPECT_EQ(loads, 4);
  EXPECT_EQ(config->Count(), 0u);

  // Null disconnects the event: the next Reload still runs, but the count stays at 4.
  config->NotifyTo(nullptr);
  config->Reload();
  EXPECT_EQ(loads, 4);
}

TEST(RemoteConfigLoadedEventTest, HandlersChangedDuringRaiseApplyFromTheNextRaise) {
  engine::RemoteConfigLoadedEvent event;
  std::vector<std::string> calls;
  // Declared ahead of the first handler, which captures it by reference; the real token is stored
  // before Raise runs that handler.
  engine::RemoteConfigLoadedEvent::Token second = 0;
  const auto first = event.Add([&] {
    calls.push_back("first");
    event.Remove(second);
    event.Add([&] { calls.push_back("late"); });
  });
  second = event.Add([&] { calls.push_back("second"); });
  EXPECT_EQ(event.Count(), 2u);

  event.Raise();
  // "second" still runs although "first" has just removed it, and "late" does not run yet.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  calls.clear();
  // Without this the next Raise would run "first" again, which adds another "late" handler each
  // time.
  event.Remove(first);
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

}  // namespace
