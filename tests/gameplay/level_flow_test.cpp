// The level catalogue in the real game scene: recurring levels past the last numbered one, a
// relaunch resuming where the player was, and a level file the loader refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/game_rig.h"
#include "gameplay/player_controller.h"
#include "shared/registry.h"
#include "ui/gui_manager.h"

namespace {

using gameplay::GameRig;

const std::vector<std::string> kThreeQuickLevels = {"QuickLevel", "QuickLevel", "QuickLevel"};

// Plays the level on screen to its pass (from Playing) and taps on to the next; returns the
// template index the next level was loaded from, or -1.
int PassAndContinue(GameRig& rig) {
  if (!rig.StepUntilState(GameState::LevelPassed, 600)) {
    ADD_FAILURE() << "level " << Registry::CurrentLevelNo() << " was not passed";
    return -1;
  }
  const size_t mark = rig.TraceMark();
  if (!rig.Tap("ContinueButton")) return -1;
  const auto loads = rig.Events("level_loaded", mark);
  if (loads.size() != 1) {
    ADD_FAILURE() << "the continue tap loaded " << loads.size() << " levels";
    return -1;
  }
  EXPECT_EQ(loads[0].Num("level"), Registry::CurrentLevelNo());
  return static_cast<int>(loads[0].Num("index"));
}

TEST(SceneLevelsTest, LevelsPastTheCatalogueRecurInShuffledCyclesOfEveryTemplate) {
  GameRig rig;
  rig.UseFixtureLevels(kThreeQuickLevels);
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  std::vector<int> played = {0};  // level 1
  for (int level = 2; level <= 9; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const int index = PassAndContinue(rig);
    ASSERT_GE(index, 0);
    played.push_back(index);
    if (level > 3) {
      // Each draw is stored and flushed, so a relaunch finds the level again.
      EXPECT_EQ(Registry::ExtendedLevelLastIndex(), index);
      EXPECT_FALSE(rig.Prefs().HasUnsavedChanges());
    }
  }
  EXPECT_EQ(std::vector<int>(played.begin(), played.begin() + 3), (std::vector<int>{0, 1, 2}));
  for (int cycle = 0; cycle < 2; ++cycle) {
    std::vector<int> draws(played.begin() + 3 + 3 * cycle, played.begin() + 6 + 3 * cycle);
    std::sort(draws.begin(), draws.end());
    EXPECT_EQ(draws, (std::vector<int>{0, 1, 2})) << "cycle " << cycle << " plays every template once";
  }
  EXPECT_EQ(Registry::CurrentLevelNo(), 9);
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

TEST(SceneLevelsTest, RelaunchResumesTheStoredLevelAndItsRecurringTemplate) {
  // The seed decides the draws: 2 draws template 0 for level 4, 7 draws template 1. Either is
  // stored and honoured.
  for (const uint64_t seed : {2u, 7u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameRig rig({.seed = seed, .storedValues = {{std::string(Registry::CurrentLevelKey), 3}}});
    rig.UseFixtureLevels(kThreeQuickLevels);
    ASSERT_TRUE(rig.Launch());
    ASSERT_TRUE(rig.Tap("StartButton"));
    ASSERT_TRUE(rig.StepUntilState(GameState::LevelPassed, 600));

    // Closed on the level-passed panel: the pass drew level 4's template and stored it with the
    // raised level number, so the next launch plays that template again and draws nothing.
    const int drawn = Registry::ExtendedLevelLastIndex();
    ASSERT_TRUE(rig.Relaunch());
    const auto firstLoad = rig.Events("level_loaded");
    ASSERT_FALSE(firstLoad.empty());
    EXPECT_EQ(firstLoad.back().Num("level"), 4);
    EXPECT_EQ(firstLoad.back().Num("index"), drawn);
    EXPECT_EQ(Registry::ExtendedLevelLastIndex(), drawn);
    EXPECT_TRUE(rig.Manager().RecurringLevels().empty());

    // Closed again before playing it: the same template, found by the stored index, with no draw.
    const size_t mark = rig.TraceMark();
    ASSERT_TRUE(rig.Relaunch());
    const auto loads = rig.Events("level_loaded", mark);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].Num("level"), 4);
    EXPECT_EQ(loads[0].Num("index"), drawn);
    EXPECT_TRUE(rig.Manager().RecurringLevels().empty()) << "the recurring list lives in memory only";
    EXPECT_EQ(Registry::ExtendedLevelLastIndex(), drawn);
    EXPECT_EQ(rig.State(), GameState::MainMenu);

    // Passing it draws the next level from a fresh cycle of all three templates.
    ASSERT_TRUE(rig.Tap("StartButton"));
    const int next = PassAndContinue(rig);
    ASSERT_GE(next, 0);
    EXPECT_EQ(Registry::CurrentLevelNo(), 5);
    EXPECT_EQ(Registry::ExtendedLevelLastIndex(), next);
    EXPECT_EQ(rig.Manager().RecurringLevels().size(), 2u);
    EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
  }
}

// The panel that says a level cannot be loaded: shown, with its text, and nothing else of the
// game's panels over or under it takes a tap.
std::string ShownLoadError() {
  GuiManager* gui = GuiManager::Instance();
  if (!gui || !gui->LevelErrorPanel || !gui->LevelErrorPanel->Object().ActiveInHierarchy()) return "";
  return gui->LevelErrorText ? gui->LevelErrorText->Text : "(no text)";
}

TEST(SceneLevelsTest, AMissingFirstLevelStaysOnTheErrorPanelAndNeverPlays) {
  GameRig rig;
  rig.WriteLevel(2, GameRig::FixtureText("QuickLevel"));
  rig.WriteLevelInfo(2);  // Level001 is missing
  ASSERT_TRUE(rig.LaunchScene());
  rig.Step(3);
  EXPECT_EQ(rig.State(), GameState::MainMenu);
  EXPECT_FALSE(rig.Manager().CurrentLevel);
  const std::string shown = ShownLoadError();
  EXPECT_NE(shown.find("Level001"), std::string::npos) << "the panel names the file: " << shown;
  EXPECT_NE(shown.find("file not found"), std::string::npos) << "and the problem: " << shown;

  // Nothing starts the level: the start button is gone, and the game manager refuses to play
  // nothing whoever asks (the debug panel's progress and restart included).
  EXPECT_FALSE(rig.Tap("StartButton"));
  rig.Press(rig.AimOrigin());
  rig.Step();
  rig.Release();
  rig.Step();
  rig.Manager().ProgressGame();
  rig.Manager().Restart();
  rig.Step(30);
  EXPECT_EQ(rig.State(), GameState::MainMenu);
  EXPECT_EQ(rig.Events("state").size(), 1u) << "only the MainMenu of the start";
  EXPECT_TRUE(rig.Analytics().events.empty());
  EXPECT_EQ(ShownLoadError(), shown);
  EXPECT_TRUE(rig.Events("saved").empty()) << "nothing was written";
  EXPECT_EQ(Registry::CurrentLevelNo(), 1);
}

TEST(SceneLevelsTest, ANextLevelTheLoaderRefusesKeepsThePassedLevelStoredAndShowsTheError) {
  for (const float wallet : {0.0f, -5.0f}) {
    SCOPED_TRACE("wallet " + std::to_string(wallet));
    GameRig rig;
    rig.WriteLevel(1, GameRig::FixtureText("QuickLevel"));
    rig.WriteLevel(2, GameRig::FixtureWithWallet("PassLevel", "Carrier1", wallet));
    rig.WriteLevelInfo(2);
    ASSERT_TRUE(rig.Launch());
    ASSERT_TRUE(rig.Tap("StartButton"));
    ASSERT_TRUE(rig.StepUntilState(GameState::LevelPassed, 600));
    // Level 2 cannot be played, so the pass does not store it as the level to play: a relaunch
    // would find nothing it can load.
    EXPECT_EQ(Registry::CurrentLevelNo(), 1);
    EXPECT_FALSE(rig.Prefs().HasUnsavedChanges());
    engine::Ref<Level> passed = rig.Manager().CurrentLevel;
    engine::Ref<engine::GameObject> ridden = rig.Player().LastChild();
    const int coins = Registry::CoinCount();
    const size_t mark = rig.TraceMark();

    ASSERT_TRUE(rig.Tap("ContinueButton"));
    rig.Step(30);
    const auto errors = rig.Log().Errors();
    ASSERT_FALSE(errors.empty());
    const std::string& refusal = errors.front();
    EXPECT_NE(refusal.find("Levels/Level002.json"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("m_TotalMoney"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("above 0"), std::string::npos) << refusal;
    const std::string shown = ShownLoadError();
    EXPECT_NE(shown.find("Level002.json"), std::string::npos) << shown;
    EXPECT_NE(shown.find("m_TotalMoney must be above 0"), std::string::npos) << shown;
    EXPECT_FALSE(rig.Tap("ContinueButton")) << "the error panel replaces the level-passed panel";
    // The template is refused as a whole: no level is built and nothing is destroyed or stored.
    EXPECT_TRUE(rig.Events("level_loaded", mark).empty());
    EXPECT_EQ(rig.State(), GameState::LevelPassed) << "the tap moved nothing on";
    EXPECT_EQ(rig.Manager().CurrentLevel.Get(), passed.Get());
    EXPECT_TRUE(passed) << "the level on screen stays";
    EXPECT_EQ(Registry::CurrentLevelNo(), 1);
    EXPECT_EQ(Registry::CoinCount(), coins);
    EXPECT_TRUE(ridden) << "the player was not reset";
    EXPECT_EQ(rig.Player().LastChild(), ridden.Get());

    // The save still names a level that loads: the next launch plays level 1 again.
    ASSERT_TRUE(rig.Relaunch());
    EXPECT_EQ(rig.State(), GameState::MainMenu);
    EXPECT_EQ(rig.Events("level_loaded").back().Num("level"), 1);
    EXPECT_EQ(ShownLoadError(), "");
    EXPECT_EQ(Registry::CoinCount(), coins);
  }
}

}  // namespace
