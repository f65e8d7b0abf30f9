// The play panel's progress bar fills with the rider's way from the level's start point to its
// finish line.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "gameplay/game_rig.h"
#include "gameplay/player_controller.h"
#include "ui/play_panel.h"

namespace {

using gameplay::GameRig;

TEST(PlayPanelTest, ProgressRunsFromTheStartToTheFinishAndStaysInside) {
  struct Row {
    float start, finish, rider, progress;
  };
  const Row rows[] = {
      {0, 70, 0, 0.0f},      {0, 70, 35, 0.5f},    {0, 70, 70, 1.0f}, {10, 30, 15, 0.25f},
      {0, 70, -3, 0.0f},     {0, 70, 90, 1.0f},  // before the start, past the line
      {0, 0, 5, 0.0f},       {5, 0, 3, 0.0f},    // no way to go
  };
  for (const Row& r : rows) EXPECT_FLOAT_EQ(LevelProgress(r.start, r.finish, r.rider), r.progress) << r.rider;
}

// The finish line is a child of the level's root in every level; one placed deeper (here inside
// a group) is found too.
std::string WithFinishInAGroup(const std::string& text) {
  nlohmann::json level = nlohmann::json::parse(text);
  nlohmann::json& children = level["children"];
  for (auto it = children.begin(); it != children.end(); ++it)
    if ((*it)["name"] == "Finish") {
      nlohmann::json group = {{"name", "Track"}, {"children", nlohmann::json::array({*it})}};
      children.erase(it);
      children.push_back(group);
      break;
    }
  return level.dump();
}

TEST(PlayPanelTest, TheBarFillsAsSheRidesAndIsFullAtTheFinish) {
  const std::string pass = GameRig::FixtureText("PassLevel");
  const std::pair<const char*, std::string> levels[] = {{"finish under the root", pass},
                                                        {"finish in a group", WithFinishInAGroup(pass)}};
  for (const auto& [what, text] : levels) {
    SCOPED_TRACE(what);
    GameRig rig;
    rig.WriteLevel(1, text);
    rig.WriteLevelInfo(1);
    ASSERT_TRUE(rig.Launch());
    ASSERT_TRUE(rig.Tap("StartButton"));
    PlayerController& player = rig.Player();
    engine::Image* fill = rig.World().Find("PlayPanel")->GetTransform().Find("Progress/Fill")->Object().GetComponent<engine::Image>();
    ASSERT_NE(fill, nullptr);
    EXPECT_LT(fill->FillAmount, 0.05f) << "nothing done at the start";
    ASSERT_TRUE(rig.JumpOnto("Carrier1"));
    float last = fill->FillAmount;
    EXPECT_GT(last, 0.2f) << "the jump carried her forward";
    ASSERT_TRUE(rig.StepUntil(
        [&] {
          EXPECT_GE(fill->FillAmount, last) << "it never runs back";
          last = fill->FillAmount;
          return player.m_EndGame;
        },
        600));
    EXPECT_GT(fill->FillAmount, 0.95f) << "full at the finish line";
  }
}

}  // namespace
