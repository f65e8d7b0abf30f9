// End to end: the app, headless, with the built-in player, on a fresh data folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_runner.h"
#include "command_line.h"
#include "engine/core/log.h"
#include "test_paths.h"

namespace {

// Reads one JSON value per line. A file that cannot be opened gives an empty list, while a
// malformed line makes parse throw, which fails the calling test.
std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(AutoplayRun, PassesTheFiveAuthoredLevelsAndReportsEachPass) {
  // The process id keeps test processes that run at the same time out of each other's folders. The
  // folder is removed first because an earlier process with the same id may have left a save
  // behind, and the run must start at level 1.
  const auto dir = std::filesystem::temp_directory_path() / ("pp_autoplay_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  CommandLine cl;
  ASSERT_EQ(ParseCommandLine({"--headless", "--autoplay", "--levels", "5", "--frames", "40000", "--seed", "7", "--data-dir",
                              dir.string(), "--assets", std::string(testutil::BinaryDir()) + "/assets", "--trace",
                              (dir / "trace.jsonl").string()},
                             cl),
            "");
  ASSERT_EQ(RunApp(cl), 0);
  engine::Log::SetEcho(false);

  std::vector<int> started, completed, loaded;
  // Keeps the balance of the latest "coins" event. If the trace has none, -1 remains and the check
  // for a positive balance fails.
  int lastBalance = -1;
  for (const auto& e : ReadTrace(dir / "trace.jsonl")) {
    ASSERT_TRUE(e.contains("frame") && e.contains("t") && e.contains("ev"));
    const std::string ev = e["ev"];
    if (ev == "level_loaded") loaded.push_back(e["level"]);
    // The test of "ev" has to come first: e is const, and operator[] on a const json object
    // requires the key to exist, which "call" does just on some kinds of event.
    if (ev == "analytics" && e["call"] == "LevelStarted") started.push_back(e["level"]);
    if (ev == "analytics" && e["call"] == "LevelCompleted") completed.push_back(e["level"]);
    if (ev == "coins") lastBalance = e["balance"];
  }
  EXPECT_EQ(completed, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(loaded, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_GT(lastBalance, 0);

  // The store on disk holds what the trace says: the next level and the balance.
  std::ifstream prefs(dir / "prefs.json");
  std::string text((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
  // Five levels were passed, so the stored current level is 6, the next one to play.
  EXPECT_NE(text.find("\"CurrentLevelKey\": 6"), std::string::npos) << text;
  EXPECT_NE(text.find("\"CoinCountKey\": " + std::to_string(lastBalance)), std::string::npos) << text;
  std::filesystem::remove_all(dir);
}

// The built-in player's random draws come from the run's seed: a seed replays exactly, another
// seed plays otherwise.
TEST(AutoplayRun, ASeedReplaysTheCasualPlayerExactly) {
  // Plays one run from an empty folder and returns its throw, land and death lines. The checks
  // inside are EXPECT because an ASSERT returns without a value, which does not compile in a
  // lambda that returns one.
  const auto run = [](uint64_t seed) {
    const auto dir = std::filesystem::temp_directory_path() / ("pp_autoplay_seed_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    CommandLine cl;
    EXPECT_EQ(ParseCommandLine({"--headless", "--autoplay=casual", "--level", "12", "--levels", "1", "--deaths", "1",
                                "--seed", std::to_string(seed), "--data-dir", dir.string(), "--assets",
                                std::string(testutil::BinaryDir()) + "/assets", "--trace", (dir / "trace.jsonl").string()},
                               cl),
              "");
    EXPECT_EQ(RunApp(cl), 0);
    engine::Log::SetEcho(false);
    std::vector<std::string> throws;
    // Whole lines are kept, with their frame and time, so a replay must match in timing as well as
    // in outcome.
    for (const auto& e : ReadTrace(dir / "trace.jsonl"))
      if (e["ev"] == "throw" || e["ev"] == "land" || e["ev"] == "death") throws.push_back(e.dump());
    std::filesystem::remove_all(dir);
    return throws;
  };
  const auto first = run(5);
  // Two empty lists would also compare equal, so the first run must have produced a fair number of
  // events before the comparisons mean anything.
  ASSERT_GT(first.size(), 6u);
  EXPECT_EQ(run(5), first);
  EXPECT_NE(run(6), first);
}

}  // namespace
