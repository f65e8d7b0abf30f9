/*
 * Pins down the text and sizes that go with the shared enums, and one constant's string. Known
 * values must print as their member names and unknown ones as their number, while the preset
 * lookup gives a size only for real presets.
 */
#include "shared/game_state.h"

#include <gtest/gtest.h>

#include "shared/constants.h"
#include "shared/resolution_preset.h"

namespace {

TEST(GameState, ToStringGivesMemberNamesAndNumbersForUnknownValues) {
  EXPECT_EQ(ToString(GameState::MainMenu), "MainMenu");
  EXPECT_EQ(ToString(GameState::Loading), "Loading");
  EXPECT_EQ(ToString(GameState::Playing), "Playing");
  EXPECT_EQ(ToString(GameState::LevelPassed), "LevelPassed");
  EXPECT_EQ(ToString(GameState::GameOver), "GameOver");
  EXPECT_EQ(ToString(static_cast<GameState>(7)), "7");
}

TEST(ResolutionPreset, TableMatchesTheMemberNames) {
  // Every member's name spells its own size, so the table can be checked against the names.
  for (size_t i = 1; i < kResolutionPresets.size(); ++i) {
    const ResolutionPresetInfo& info = kResolutionPresets[i];
    // Row i must hold the member with value i, so the order of the rows matters.
    ASSERT_EQ(static_cast<size_t>(info.Preset), i);
    const std::string name(info.Name);
    const std::string size = std::to_string(info.Width) + "x" + std::to_string(info.Height);
    // Takes what follows the first underscore, so a name ending in _1280x720 must belong to a row
    // of 1280 by 720.
    EXPECT_EQ(name.substr(name.find('_') + 1), size);
    EXPECT_EQ(ToString(info.Preset), name);
    const auto applied = ResolutionOf(info.Preset);
    // Asserted because the next lines dereference the optional.
    ASSERT_TRUE(applied.has_value());
    EXPECT_EQ(applied->Width, info.Width);
    EXPECT_EQ(applied->Height, info.Height);
  }
}

TEST(ResolutionPreset, NoneAndUnknownValuesChangeNothing) {
  EXPECT_FALSE(ResolutionOf(ResolutionPreset::None).has_value());
  // An out-of-range cast must give no size, both above the members and below zero.
  EXPECT_FALSE(ResolutionOf(static_cast<ResolutionPreset>(10)).has_value());
  EXPECT_FALSE(ResolutionOf(static_cast<ResolutionPreset>(-1)).has_value());
  EXPECT_EQ(ToString(ResolutionPreset::None), "None");
  EXPECT_EQ(ToString(static_cast<ResolutionPreset>(10)), "10");
}

TEST(Constants, WalkingGaitUsesTheAssetsMoneyEndParameter) {
  // The walking-gait constant is not named after its parameter; the carrier assets rely on it.
  EXPECT_STREQ(Constants::NPCWalk, "isMoneyEnd");
}

}  // namespace
