// The settings pop-up in the real game scene: modal while open.
#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "gameplay/game_rig.h"
#include "ui/gui_manager.h"
#include "ui/settings_panel.h"

namespace {

using gameplay::GameRig;

void TapAt(GameRig& rig, glm::vec2 pixel) {
  rig.Press(pixel);
  rig.Step();
  rig.Release();
  rig.Step();
}

TEST(SettingsPanelTest, WhileOpenTapsOutsideItsBoxReachNothingBehindIt) {
  GameRig rig;
  rig.UseFixtureLevels({"QuickLevel"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("SettingsButton"));
  rig.Step(30);  // the box has grown
  SettingsPanel& panel = *GuiManager::Instance()->SettingsPanel;
  ASSERT_TRUE(panel.Object().ActiveInHierarchy());
  const engine::UiRect box = engine::UiSystem::ScreenRectOf(*panel.SettingsContainer);
  ASSERT_GT(box.width, 100.0f);

  // Below, above and beside the box: the main menu's start area is under each of them.
  const glm::vec2 outside[] = {{box.x + box.width * 0.5f, box.y * 0.5f},
                               {box.x + box.width * 0.5f, box.y + box.height + 40.0f},
                               {box.x * 0.5f, box.y + box.height * 0.5f}};
  for (const glm::vec2 p : outside) {
    SCOPED_TRACE(testing::Message() << "tap at " << p.x << ", " << p.y);
    ASSERT_FALSE(box.Contains(p));
    TapAt(rig, p);
    EXPECT_EQ(rig.State(), GameState::MainMenu) << "the level started under the settings";
    EXPECT_TRUE(panel.Object().ActiveInHierarchy());
  }

  // Closed, the same taps start the level as before.
  ASSERT_TRUE(rig.Tap("CloseButton"));
  EXPECT_FALSE(panel.Object().ActiveInHierarchy());
  TapAt(rig, outside[0]);
  EXPECT_EQ(rig.State(), GameState::Playing);
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

TEST(SettingsPanelTest, AStateWithoutTheGearClosesIt) {
  GameRig rig;
  rig.UseFixtureLevels({"QuickLevel"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("SettingsButton"));
  SettingsPanel& panel = *GuiManager::Instance()->SettingsPanel;
  ASSERT_TRUE(panel.Object().ActiveInHierarchy());
  // The debug panel can start play while the pop-up is open; play has no gear to close it.
  rig.Manager().ProgressGame();
  rig.Step();
  EXPECT_EQ(rig.State(), GameState::Playing);
  EXPECT_FALSE(panel.Object().ActiveInHierarchy());
}

}  // namespace
