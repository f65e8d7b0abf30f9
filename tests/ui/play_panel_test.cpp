// The play panel's progress bar fills with the rider's way from the level's start point to its
// finish line.
#include <gtest/gtest.h>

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

TEST(PlayPanelTest, TheBarFillsAsSheRidesAndIsFullAtTheFinish) {
  GameRig rig;
  rig.UseFixtureLevels({"PassLevel"});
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

}  // namespace
