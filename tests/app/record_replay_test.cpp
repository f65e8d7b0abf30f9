// A recorded run plays back exactly: the pointer input of a seeded run with the built-in player,
// replayed into a fresh data folder, gives the same trace, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_runner.h"
#include "command_line.h"
#include "engine/core/log.h"
#include "engine/services/temp_dir.h"
#include "test_paths.h"

namespace {

int RunGame(const std::vector<std::string>& args) {
  CommandLine cl;
  EXPECT_EQ(ParseCommandLine(args, cl), "");
  const int code = RunApp(cl);
  engine::Log::SetEcho(false);
  return code;
}

TEST(RecordReplay, AReplayedAutoplayRunGivesTheSameTraceByteForByte) {
  testutil::TempDir dir;
  const std::string assets = std::string(testutil::BinaryDir()) + "/assets";
  const auto recording = dir.Path() / "input.rec";
  const auto played = dir.Path() / "played.jsonl";
  const auto replayed = dir.Path() / "replayed.jsonl";
  ASSERT_EQ(RunGame({"--headless", "--autoplay", "--levels", "2", "--frames", "20000", "--seed", "3", "--assets", assets,
                 "--data-dir", (dir.Path() / "first").string(), "--record", recording.string(), "--trace", played.string()}),
            0);
  ASSERT_EQ(RunGame({"--headless", "--replay", recording.string(), "--levels", "2", "--frames", "20000", "--seed", "3",
                 "--assets", assets, "--data-dir", (dir.Path() / "second").string(), "--trace", replayed.string()}),
            0);
  const std::string first = testutil::ReadBytes(played);
  ASSERT_NE(first.find("\"ev\":\"land\""), std::string::npos) << "the recorded run played";
  ASSERT_NE(first.find("\"state\":\"LevelPassed\""), std::string::npos);
  EXPECT_EQ(testutil::ReadBytes(replayed), first);
}

}  // namespace
