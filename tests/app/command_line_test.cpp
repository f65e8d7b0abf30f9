// The command line's flags for the built-in player, the start level, the stop conditions and the
// scene's render scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

TEST(CommandLine, ReadsTheSkillTheStartLevelAndTheStops) {
  // The defaults are what an accepted line must leave in the fields its flags do not touch, so a
  // row spells out its values just up to the last one that differs.
  struct Row {
    std::vector<std::string> args;
    std::string error;  // a fragment of the error, or empty when the line is accepted
    std::string skill = "expert";
    int level = 0, deaths = 0;
    bool check = false;
    float renderScale = 0.0f;  // 0: not given
  };
  const Row rows[] = {
      {{"--autoplay"}, ""},
      {{"--autoplay=casual"}, "", "casual"},
      {{"--autoplay=novice", "--level", "37", "--deaths", "1"}, "", "novice", 37, 1},
      {{"--autoplay=pro"}, "--autoplay: unknown skill \"pro\" (known: expert, casual, novice)"},
      {{"--autoplay="}, "--autoplay: unknown skill \"\""},
      {{"--level", "0"}, "--level: \"0\" is not a positive integer"},
      {{"--deaths", "two"}, "--deaths: \"two\" is not a positive integer"},
      {{"--level"}, "--level: missing value"},
      {{"--check-levels"}, "", "expert", 0, 0, true},
      {{"--render-scale", "0.75"}, "", "expert", 0, 0, false, 0.75f},
      {{"--render-scale", "1"}, "", "expert", 0, 0, false, 1.0f},
      {{"--render-scale", "0.25"}, "", "expert", 0, 0, false, 0.25f},
      {{"--render-scale", "0.2"}, "--render-scale: \"0.2\" is not a number from 0.25 to 1"},
      {{"--render-scale", "1.5"}, "--render-scale: \"1.5\" is not a number from 0.25 to 1"},
      {{"--render-scale", "nan"}, "--render-scale: \"nan\" is not a number"},
      {{"--render-scale", "0.75x"}, "--render-scale: \"0.75x\" is not a number"},
      {{"--render-scale"}, "--render-scale: missing value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front());
    CommandLine cl;
    const std::string error = ParseCommandLine(row.args, cl);
    // For a refused line the row holds a fragment of the message, and the parsed values are not
    // looked at.
    if (!row.error.empty()) {
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
      continue;
    }
    ASSERT_EQ(error, "");
    // rfind at position 0 is a prefix test, so "--autoplay" and "--autoplay=casual" both expect
    // the player to be on. It looks at the first argument alone: a new row that uses the flag must
    // put it first.
    EXPECT_EQ(cl.autoplay, row.args.front().rfind("--autoplay", 0) == 0);
    EXPECT_EQ(cl.autoplaySkill, row.skill);
    // 0 can stand for "not given" because "--level 0" is itself refused. The same holds for the
    // render scale, whose smallest accepted value is 0.25.
    EXPECT_EQ(cl.level.value_or(0), row.level);
    EXPECT_EQ(cl.deaths.value_or(0), row.deaths);
    EXPECT_EQ(cl.checkLevels, row.check);
    // Exact comparison works because 0.25, 0.75 and 1 have exact binary forms. A row with 0.3
    // would depend on how the text is converted.
    EXPECT_EQ(cl.renderScale.value_or(0.0f), row.renderScale);
  }
}

}  // namespace
