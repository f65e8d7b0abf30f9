// The GUI manager on its own: its buttons need a game manager to act on.
#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/scene/world.h"
#include "game/game_manager.h"
#include "ui/gui_manager.h"

namespace {

TEST(GuiManagerTest, ButtonsWithoutAGameManagerDoNothing) {
  testutil::TestWorld world;
  GuiManager* gui = world.CreateObject("GUI")->AddComponent<GuiManager>();
  world.Step(1.0f / 60.0f);
  ASSERT_EQ(GameManager::Instance(), nullptr);
  gui->OnMainMenuStartClicked();
  gui->OnGameOverRestartClicked();
  gui->OnLevelPassedClicked();
  gui->OnSettingsPressed();
  gui->OnSettingsCloseClicked();
  gui->EndGameDollar(10.0f);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

}  // namespace
