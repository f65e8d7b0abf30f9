// End to end: the app, headless, over the shipped levels, with a remote level order read at
// start-up. An order naming at least 50 playable levels becomes the catalogue; fewer keep the
// default order. Each says so in the log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_runner.h"
#include "command_line.h"
#include "engine/core/log.h"
#include "engine/services/temp_dir.h"
#include "test_paths.h"

namespace {

std::string FirstLevelTemplate(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    const auto e = nlohmann::json::parse(line);
    if (e["ev"] == "level_loaded" && e["level"] == 1) return e["template"];
  }
  return "";
}

TEST(RemoteLevelOrder, FiftyPlayableLevelsReorderTheCatalogueAndFortyNineKeepTheDefault) {
  struct Row {
    const char* order;
    const char* level1Plays;
    const char* logLine;
  };
  // The last row leaves the process-wide reader with an order that changes nothing for later tests.
  const Row rows[] = {
      {"37, 1-36, 38-60", "Levels/Level037", "GameManager: the remote level order plays 60 levels, from Levels/Level037"},
      {"37, 38-50, 1-36, 61-70", "Levels/Level037", "GameManager: the remote level order plays 50 levels, from Levels/Level037"},
      {"37, 1-36, 38-49, 61-70", "Levels/Level001",
       "GameManager: the remote level order names 49 playable levels (fewer than 50); the default order plays"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.order);
    testutil::TempDir dir;
    std::ofstream(dir.Path() / "remote_config.json")
        << nlohmann::json{{"levelConfig", nlohmann::json{{"lo", row.order}}.dump()}}.dump();
    CommandLine cl;
    ASSERT_EQ(ParseCommandLine({"--headless", "--frames", "90", "--data-dir", dir.Path().string(), "--assets",
                                std::string(testutil::BinaryDir()) + "/assets", "--trace", (dir.Path() / "trace.jsonl").string()},
                               cl),
              "");
    engine::LogCapture log;
    ASSERT_EQ(RunApp(cl), 0);
    engine::Log::SetEcho(false);
    EXPECT_EQ(FirstLevelTemplate(dir.Path() / "trace.jsonl"), row.level1Plays);
    EXPECT_TRUE(log.Contains(row.logLine)) << "no log line \"" << row.logLine << "\"";
  }
}

}  // namespace
