// Recordings carry what a replay needs to play the same game, and a replay proves it frame by
// frame or stops at the first frame that differs.
#include "input_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_runner.h"
#include "command_line.h"
#include "engine/core/log.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs_store.h"
#include "engine/services/temp_dir.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// A complete, valid first line. The save is an encoded prefs file stored as a JSON string, so
// dump() is needed to quote and escape it. The tests below damage one piece of this text at a
// time.
const std::string kHeader =
    R"({"recording":2,"seed":7,"levels":"00112233445566ff","step":"fixed","hashEvery":30,"save":)" +
    nlohmann::json(engine::EncodePrefsFile({{"CoinCountKey", 789}})).dump() + "}";

TEST(InputReplay, ReadsTheHeaderEventsAndHashes) {
  InputReplay replay;
  ASSERT_TRUE(replay.Parse(kHeader + "\n{\"frame\":3,\"type\":\"down\",\"x\":10.5,\"y\":-2}\n\n"
                                     "{\"frame\":30,\"hash\":\"0123456789abcdef\"}\r\n{\"frame\":31,\"type\":\"up\",\"x\":1,\"y\":2}",
                           "r.jsonl"));
  EXPECT_EQ(replay.Header().seed, 7u);
  EXPECT_EQ(replay.Header().levels, "00112233445566ff");
  EXPECT_EQ(replay.Header().hashEvery, 30);
  EXPECT_EQ(replay.Header().save, (engine::PrefsMap{{"CoinCountKey", 789}}));
  EXPECT_EQ(replay.EventCount(), 2u);
  EXPECT_EQ(replay.HashCount(), 1u);
  engine::InputState input;
  // Feeding frame 3 hands over the "down" event alone; the "up" belongs to frame 31.
  replay.Feed(3, input);
  EXPECT_EQ(input.TakeQueued().size(), 1u);
  EXPECT_FALSE(replay.HashDue(29));
  EXPECT_TRUE(replay.HashDue(30));
  engine::LogCapture cap;
  EXPECT_FALSE(replay.Check(30, 0x0123456789abcdeeull));
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("r.jsonl: line 4: frame 30: the game's state differs from the recording"),
            std::string::npos)
      << cap.Errors()[0];
}

TEST(InputReplay, RefusesWhatItCannotReplayWithTheLineAndTheProblem) {
  struct Case {
    std::string text;
    const char* expected;
  };
  const std::string event = "\n{\"frame\":5,\"type\":\"move\",\"x\":1,\"y\":2}";
  std::string otherVersion = kHeader;
  otherVersion.replace(otherVersion.find(":2,"), 3, ":1,");
  std::string damagedSave = kHeader;
  // Changes the coin count from 789 to 788 inside the encoded save. The text stays well formed, so
  // the checksum is what gives the damage away.
  damagedSave.replace(damagedSave.find("789"), 3, "788");
  std::string measured = kHeader;
  measured.replace(measured.find("fixed"), 5, "sloppy");
  // Both 1e300 and -3.5e38 are valid doubles, but lie outside the range of a 32-bit float, which
  // ends near 3.4e38. The second is just past that limit and covers the negative side.
  const Case cases[] = {
      {"", "line 1: not a recording"},
      {R"({"frame":5,"type":"down","x":1,"y":2})", "line 1: no header: the recording was made before"},
      {otherVersion, "line 1: the recording's format version is 1; this game replays version 2 only"},
      {damagedSave, "line 1: the starting save is unusable: the checksum does not match"},
      {measured, "line 1: \"step\" must be \"fixed\" or \"measured\""},
      {kHeader + event + R"(
{"frame":6,"type":"down","x":1e300,"y":2})", "line 3: \"x\" 1e+300 is beyond what a screen position can hold"},
      {kHeader + event + R"(
{"frame":6,"type":"down","x":1,"y":-3.5e38})", "line 3: \"y\" -3.5e+38 is beyond"},
      {kHeader + event + R"(
{"frame":4,"type":"down","x":1,"y":2})", "line 3: frames must not go backwards"},
      {kHeader + event + R"(
{"frame":4,"hash":"01"})", "line 3: frames must not go backwards"},
      {kHeader + event + R"(
{"frame":9,"hash":"0123456789ABCDEF"})", "line 3: \"hash\" must be 16 lowercase hex digits"},
      {kHeader + event + R"(
{"frame":9,"type":"tap","x":1,"y":2})", "line 3: \"type\" must be"},
      {kHeader + event + "\n[1]", "line 3: not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InputReplay replay;
    engine::LogCapture cap;
    EXPECT_FALSE(replay.Parse(c.text, "r.jsonl"));
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find(std::string("r.jsonl: ") + c.expected), std::string::npos) << cap.Errors()[0];
    EXPECT_TRUE(replay.Finished()) << "a refused recording feeds nothing";
  }
}

// One headless run of the app; returns its exit code.
int RunGame(std::vector<std::string> args) {
  // The flags every run here shares are appended, so callers pass just what sets their run apart.
  args.insert(args.end(), {"--headless", "--assets", std::string(testutil::BinaryDir()) + "/assets"});
  CommandLine cl;
  EXPECT_EQ(ParseCommandLine(args, cl), "");
  const int code = RunApp(cl);
  engine::Log::SetEcho(false);
  return code;
}

// Writes a save holding just a coin count. It returns void because ASSERT_TRUE needs that; a
// failure here is recorded but does not by itself stop the calling test.
void SaveCoins(const fs::path& dataDir, int coins) {
  engine::PrefsStore store(engine::PrefsFilePath(dataDir));
  store.SetInt("CoinCountKey", coins);
  ASSERT_TRUE(store.Save());
}

// Index i holds line i + 1 of the file; the expected error position further down relies on this.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A run recorded on a saved game replays on any other save (or none) and any seed flag left out,
// checks every kept hash, and leaves the save it runs over untouched. A recording whose state
// hash does not match stops there with the line and the frame.
TEST(InputReplay, ARecordedRunReplaysOnItsOwnSeedAndSaveAndStopsWhereItDiffers) {
  testutil::TempDir dir;
  const fs::path recorded = dir.Path() / "recorded", other = dir.Path() / "other";
  SaveCoins(recorded, 789);
  SaveCoins(other, 5);
  const std::string rec = (dir.Path() / "run.jsonl").string();
  // The recording is made with seed 99 over a save of 789 coins. The replay below gets no seed and
  // runs over a save of 5 coins, so it can match just by taking both from the header.
  ASSERT_EQ(RunGame({"--autoplay", "--levels", "1", "--seed", "99", "--data-dir", recorded.string(), "--record", rec}), 0);
  const std::vector<std::string> lines = Lines(rec);
  ASSERT_GT(lines.size(), 40u);

  // Taken before the replay, so that the comparison afterwards shows any write to the player's
  // save.
  const std::string otherSave = testutil::ReadBytes(engine::PrefsFilePath(other));
  engine::LogCapture cap;
  EXPECT_EQ(RunGame({"--replay", rec, "--levels", "1", "--data-dir", other.string()}), 0);
  EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();
  EXPECT_EQ(testutil::ReadBytes(engine::PrefsFilePath(other)), otherSave) << "the replay wrote the player's save";

  // A seed flag that contradicts the header ends the run with exit code 2, which tells it apart
  // from a replay that ran and differed, which gives 1.
  EXPECT_EQ(RunGame({"--replay", rec, "--seed", "98", "--data-dir", other.string()}), 2);
  ASSERT_FALSE(cap.Errors().empty());
  EXPECT_NE(cap.Errors().back().find("--seed 98 differs from the seed 99"), std::string::npos) << cap.Errors().back();

  // The last kept hash, off by one bit.
  std::vector<std::string> tampered = lines;
  // Searches back from the end, since the recording's last line need not be a hash.
  size_t last = tampered.size() - 1;
  while (tampered[last].find("\"hash\"") == std::string::npos) --last;
  // The text "hash":" with its quotes is 8 characters long, and 15 more lead to the last of the 16
  // hex digits.
  const size_t digit = tampered[last].find("\"hash\":\"") + 8 + 15;
  // The digit becomes 0, or 1 if it was 0 already. It therefore differs for sure and is still a
  // valid digit, so the file parses and fails at the comparison.
  tampered[last][digit] = tampered[last][digit] == '0' ? '1' : '0';
  const fs::path bad = dir.Path() / "tampered.jsonl";
  {
    // The inner block closes the stream, which flushes it, before the replay opens the file.
    std::ofstream out(bad);
    for (const std::string& l : tampered) out << l << '\n';
  }
  // Drops the error from the refused seed, so the count below covers this run alone.
  cap.Clear();
  EXPECT_EQ(RunGame({"--replay", bad.string(), "--levels", "1", "--data-dir", other.string()}), 1);
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("tampered.jsonl: line " + std::to_string(last + 1) + ": frame "), std::string::npos)
      << cap.Errors()[0];
}

}  // namespace
