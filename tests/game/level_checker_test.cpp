// The level checker on the shipped levels and on a fixture of broken levels, one fault each.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/services/temp_dir.h"
#include "game/level_checker.h"
#include "test_world.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// The checker runs straight on the assets directory, and a level passes by adding nothing to the
// returned list.
TEST(LevelChecker, TheShippedLevelsHaveNoProblems) {
  testutil::BoundServices services;
  int checked = 0;
  const auto problems = CheckLevels(services.Table(), testutil::AssetsDir(), &checked);
  // An empty problem list proves nothing if few levels were read, so the count has a floor of 60.
  EXPECT_GE(checked, 60);
  // ADD_FAILURE does not end the test, so one run reports every problem found.
  for (const LevelProblem& p : problems) ADD_FAILURE() << p.Text();
}

// tests/fixtures/broken_levels over the game's own templates: Level001 is whole, every other
// level breaks one rule, and each problem names its file, its JSON path and what is wrong.
TEST(LevelChecker, EachBrokenLevelGetsItsOwnMessage) {
  // The checker takes a single root, so one is put together here: templates and anim come from the
  // real assets, the levels and their catalogue from the fixture.
  testutil::TempDir dir;
  for (const char* folder : {"templates", "anim"})
    fs::copy(fs::path(testutil::AssetsDir()) / folder, dir.Path() / folder, fs::copy_options::recursive);
  const fs::path fixture = fs::path(testutil::FixturesDir()) / "broken_levels";
  fs::copy(fixture / "Levels", dir.Path() / "Levels", fs::copy_options::recursive);
  fs::copy(fixture / "LevelInfo.json", dir.Path() / "LevelInfo.json");

  // One expected problem: path must match exactly, while each fragment only has to occur somewhere
  // in the message.
  struct Expected {
    std::string path;
    std::vector<std::string> fragments;
  };
  // Keyed by level number. The order inside a row matters, because problems are compared by
  // position: level 6 must report /children/2 first and the root second.
  const std::map<int, std::vector<Expected>> expected = {
      {1, {}},
      {2, {{"/", {"no Level component on the root"}}}},
      {3, {{"/", {"no finish line: no object tagged \"Finish\""}}}},
      {4, {{"/components/0/fields/Stairs", {"the staircase has 8 stairs; it needs 9"}}}},
      {5, {{"/children/4/overrides/1/fields", {"m_TotalMoney must be above 0"}}}},
      {6,
       {{"/children/2", {"Fall: the kill volume reaches up to y 0.30; keep its top at y -0.20 or lower"}},
        {"/", {"no kill volume under the whole track"}}}},
      {7, {{"/", {"no kill volume under the whole track"}}}},
      {8, {{"/children/5", {"Runaway (x -3.0, z 14.0, 7.0 m/s): never within reach of a throw"}}}},
      {9, {{"/children/6", {"Coin (x -5.0, z 20.0): no carrier ever walks through it"}}}},
      {10, {{"/children/5", {"Pit (x -6.0 to -4.0, z 25.0 to 27.0): no carrier ever walks into it"}}}},
      {11, {{"/children/3/components/0/type", {"unknown component \"Jetpack\""}}}},
      {12, {{"/children/4", {"the finish line at z 59.5 is out of reach: no ride gets there (she can reach no carrier)"}}}},
      {13, {{"/components/0/fields", {"no start point"}}}},
      {14, {{"/children/5", {"Doomed (x 2.0, z 22.0, 4.0 m/s): never within reach of a throw", "before Pit takes him"}}}},
      {15, {{"/children/8", {"StairsStart: the stairs' start is 12.2 m after the finish line", "lands up to 13.2 m after it"}}}},
      {16, {{"/", {"no stairs' start"}}}},
  };
  testutil::BoundServices services;
  int checked = 0;
  const auto problems = CheckLevels(services.Table(), dir.Path(), &checked);
  // Ties the fixture to the table: a checked count other than the table's 16 rows fails here.
  EXPECT_EQ(checked, static_cast<int>(expected.size()));
  for (const auto& [level, wants] : expected) {
    char name[32];
    // Zero-padded to three digits, so 6 gives Level006.json; the full path must equal the
    // problem's file exactly.
    std::snprintf(name, sizeof name, "Level%03d.json", level);
    const std::string file = (dir.Path() / "Levels" / name).string();
    std::vector<LevelProblem> mine;
    for (const LevelProblem& p : problems)
      if (p.file == file) mine.push_back(p);
    SCOPED_TRACE(file);
    // Fatal on purpose: the loop below indexes mine by the positions of wants. For level 1 both
    // must be empty.
    ASSERT_EQ(mine.size(), wants.size()) << (mine.empty() ? std::string("no problem") : mine.front().Text());
    for (size_t i = 0; i < wants.size(); ++i) {
      EXPECT_EQ(mine[i].path, wants[i].path) << mine[i].Text();
      for (const std::string& fragment : wants[i].fragments)
        EXPECT_NE(mine[i].what.find(fragment), std::string::npos) << mine[i].Text();
      // Searching backwards from position 0 can only match at the start, so this is a prefix test:
      // the text must open with the file, then the path, each followed by a colon and a space.
      EXPECT_EQ(mine[i].Text().rfind(file + ": " + wants[i].path + ": ", 0), 0u) << mine[i].Text();
    }
  }
}

// The directory stays empty, so there is no catalogue to read. The size is asserted first because
// problems[0] needs an element.
TEST(LevelChecker, AMissingCatalogueIsOneProblem) {
  testutil::TempDir dir;
  testutil::BoundServices services;
  const auto problems = CheckLevels(services.Table(), dir.Path());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].Text().find("LevelInfo.json"), std::string::npos) << problems[0].Text();
}

}  // namespace
