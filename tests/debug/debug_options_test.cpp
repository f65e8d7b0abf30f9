// The game's debug options through the headless panel model: the number range rule, the level
// option against the live level catalogue, the actions and the screen presets.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debug/debug_number_range.h"
#include "debug/debug_options.h"
#include "debug/debug_panel.h"
#include "engine/core/log.h"
#include "engine/services/remote_config.h"
#include "game/game_flow_fixture.h"
#include "shared/debug_options_customization.h"

namespace {

// Limits are held as double, which represents both ends of int32_t exactly, so the comparisons
// below can be exact.
constexpr double kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DebugNumberRange, DeclaredRangeMeetsTheTypeThenARegisteredRangeReplacesBoth) {
  // Ranges are registered through static calls under the option's name, so this test uses names of
  // its own to stay clear of real options such as "Level".
  DebugOptionsCustomization::AddOptionRange("RuleNarrow", 1, 30);
  DebugOptionsCustomization::AddOptionRange("RuleWide", 1, 120);
  DebugOptionsCustomization::AddOptionRange("RuleOutside", 0, 5);
  DebugOptionsCustomization::AddOptionRange("RuleHuge", 0, 1e12);
  // RuleNone is not registered, so its declared range is cut to the type: -1e12..50 becomes
  // kIntMin..50. For the other names the registered range is taken whole, and neither the declared
  // range nor the type narrows it.
  struct Case {
    const char* name;
    double declaredMin, declaredMax;
    DebugNumberLimits expected;
  } const cases[] = {
      {"RuleNone", 1, 75, {1, 75}},
      {"RuleNone", -kInf, kInf, {kIntMin, kIntMax}},
      {"RuleNone", -1e12, 50, {kIntMin, 50}},
      {"RuleNarrow", 1, 75, {1, 30}},
      {"RuleWide", 1, 75, {1, 120}},      // beyond the declared maximum
      {"RuleOutside", 10, 20, {0, 5}},    // wholly outside the declared range
      {"RuleHuge", 1, 75, {0, 1e12}},     // even beyond the type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " declared " << c.declaredMin << ".." << c.declaredMax);
    EXPECT_EQ(ResolveIntLimits(c.name, c.declaredMin, c.declaredMax), c.expected);
  }
  // Here the type runs from 0 to 255, so the declared -10..10 keeps only 0..10.
  EXPECT_EQ(ResolveNumberLimits("RuleNone", -10, 10, 0, 255), (DebugNumberLimits{0, 10})) << "another type";
}

TEST(DebugOptionsCustomization, ARangeAddedAgainReplacesTheFirst) {
  EXPECT_FALSE(DebugOptionsCustomization::GetOptionRange("NeverRegistered"));
  DebugOptionsCustomization::AddOptionRange("Twice", 1, 10);
  DebugOptionsCustomization::AddOptionRange("Twice", 2, 20);
  // The second range must stand alone: an overlap of the two would give 2..10, and a union 1..20.
  EXPECT_EQ(DebugOptionsCustomization::GetOptionRange("Twice"), DebugOptionRange(2, 20));
}

// Each test gets a new fixture object, so the panel starts empty and a test has to register the
// options before it uses them. StartGame is separate from the setup because some tests need a game
// without a manager.
class DebugOptionsTest : public gameflow::GameFlowTest {
 protected:
  void TearDown() override {
    GameManager::SetResolutionPreset(ResolutionPreset::None);  // class-wide: do not leak it
    GameFlowTest::TearDown();
  }

  // A fresh world over `levels` generated levels with a manager past its first frame.
  GameManager* StartGame(int levels, const std::string& folder = "game") {
    // A folder for each call keeps the level files of one run away from those of the next, which
    // matters when a single test starts several games.
    const auto root = dir.Path() / folder;
    gameflow::WriteLevels(root, levels);
    Launch(root);
    GameManager* gm = CreateManager();
    Frames();
    return gm;
  }

  DebugPanel panel;
};

TEST_F(DebugOptionsTest, PanelListsTheOptionsByCategoryInDeclarationOrder) {
  DebugOptions::RegisterWith(panel);
  DebugOptions::RegisterWith(panel);  // once only
  EXPECT_EQ(panel.Categories(), (std::vector<std::string>{"Set Level", "Level", "Settings", "Screen", "Remote Config"}));
  struct Row {
    const char* category;
    const char* label;
    const char* member;
    DebugOptionKind kind;
  } const rows[] = {
      {"Set Level", "Level", "LevelNo", DebugOptionKind::Int},
      {"Level", "ProgressGame", "ProgressGame", DebugOptionKind::Action},
      {"Settings", "Reset Data", "ResetData", DebugOptionKind::Action},
      {"Settings", "Restart", "Restart", DebugOptionKind::Action},
      {"Screen", "ResolutionPreset", "ResolutionPreset", DebugOptionKind::Enum},
      {"Remote Config", "Reload Remote Configuration", "ReloadRemoteConfig", DebugOptionKind::Action},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const DebugOption* o = panel.Find(r.category, r.label);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->MemberName, r.member);
    EXPECT_EQ(o->Kind, r.kind);
  }
  EXPECT_EQ(panel.OptionsIn("Settings").size(), 2u);
  const DebugOption* level = panel.Find("Set Level", "Level");
  // These are the declared limits only; the limits in force come from panel.Limits, where a
  // registered range takes their place.
  EXPECT_EQ(level->DeclaredMin, 1.0);
  EXPECT_EQ(level->DeclaredMax, 75.0);
  EXPECT_EQ(level->Step, 1);
  const DebugOption* preset = panel.Find("Screen", "ResolutionPreset");
  // The choices follow kResolutionPresets, and a member's value is the number of its preset, here
  // 6 at index 6.
  ASSERT_EQ(preset->Members.size(), kResolutionPresets.size());
  EXPECT_EQ(preset->Members[6].Name, "P_1080x1920");
  EXPECT_EQ(preset->Members[6].Value, 6);

  EXPECT_FALSE(panel.IsOpen());
  panel.Toggle();
  EXPECT_TRUE(panel.IsOpen());
  panel.Close();
  EXPECT_FALSE(panel.IsOpen());
}

TEST_F(DebugOptionsTest, LevelOptionRunsFromOneToTheNumberOfActiveLevels) {
  // Input outside the range is moved to the nearest end: with 30 levels, 31 gives 30 and -5 gives
  // 1. The last row needs this done before the value is narrowed, because the low 32 bits of 2^40
  // are zero and would end up as level 1, not 30.
  struct Case {
    int levels;
    int64_t typed;  // what the tester enters (or, with steps, the start)
    int steps;      // 0: typed as is; otherwise up/down from `typed`
    int expected;
  } const cases[] = {
      {30, 17, 0, 17}, {30, 31, 0, 30}, {30, 0, 0, 1}, {30, -5, 0, 1},
      {30, 30, 1, 30}, {30, 1, -1, 1},  {30, 5, 2, 7},
      // More than the declared 75: the registered range replaces it.
      {80, 80, 0, 80}, {80, 76, 0, 76}, {80, 81, 0, 80}, {80, 75, 1, 76},
      {30, int64_t{1} << 40, 0, 30},  // far past the 32-bit range
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, " << c.typed << " steps " << c.steps);
    GameManager* gm = StartGame(c.levels, "run" + std::to_string(run++));
    ASSERT_TRUE(gm);
    DebugPanel p;
    DebugOptions::RegisterWith(p);
    // The upper limit is the number of levels in this run, so it has to be registered anew
    // whenever a game starts with another catalogue.
    EXPECT_EQ(p.Limits("Set Level", "Level"), (DebugNumberLimits{1, static_cast<double>(c.levels)}));
    if (c.steps == 0) {
      ASSERT_TRUE(p.SetInt("Set Level", "Level", c.typed));
    } else {
      // A step counts from the stored level, so the starting level is typed first: 5 and then 2
      // steps gives 7.
      ASSERT_TRUE(p.SetInt("Set Level", "Level", c.typed));
      ASSERT_TRUE(p.StepInt("Set Level", "Level", c.steps));
    }
    EXPECT_EQ(Registry::CurrentLevelNo(), c.expected);
    EXPECT_EQ(p.GetInt("Set Level", "Level"), c.expected) << "the panel reads the stored level";
    // Level numbers start at 1 and template indices at 0, hence the difference of one.
    EXPECT_EQ(LiveTemplateIndex(*gm), c.expected - 1) << "that level is loaded";
  }
}

TEST_F(DebugOptionsTest, SettingTheCurrentLevelReloadsIt) {
  GameManager* gm = StartGame(3);
  DebugOptions::RegisterWith(panel);
  ASSERT_TRUE(panel.SetInt("Set Level", "Level", 2));
  Frames();
  // This reference does not keep the level alive, and Get returns null once the level is
  // destroyed. That is how the reload shows, since the level number is 2 both before and after.
  const engine::Ref<Level> before = gm->CurrentLevel;
  ASSERT_TRUE(before.Get());
  ASSERT_TRUE(panel.SetInt("Set Level", "Level", 2));
  Frames();
  EXPECT_FALSE(before.Get()) << "the old copy is gone";
  ASSERT_TRUE(gm->CurrentLevel.Get());
  EXPECT_EQ(LiveTemplateIndex(*gm), 1);
  EXPECT_EQ(Registry::CurrentLevelNo(), 2);
}

TEST_F(DebugOptionsTest, WithNoActiveLevelsTheLevelOptionOffersNothing) {
  // With an empty catalogue there is no valid number to move the input to, so the set is refused
  // with one error that names the option.
  StartGame(0);
  DebugOptions::RegisterWith(panel);
  engine::LogCapture cap;
  EXPECT_FALSE(panel.SetInt("Set Level", "Level", 1));
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("\"Level\""), std::string::npos) << cap.Errors()[0];
  // A refused set must not write to the store either, not even a default level.
  EXPECT_FALSE(Registry::HasKey(Registry::CurrentLevelKey));
}

TEST_F(DebugOptionsTest, ActionsStepTheGameAndRestartIt) {
  GameManager* gm = StartGame(3);
  DebugOptions::RegisterWith(panel);
  // The first press starts play and the second passes the level, which moves the stored level from
  // 1 to 2. The restart below must therefore load level 2, at index 1.
  ASSERT_TRUE(panel.Press("Level", "ProgressGame"));
  EXPECT_EQ(gm->GameState(), GameState::Playing);
  ASSERT_TRUE(panel.Press("Level", "ProgressGame"));
  EXPECT_EQ(gm->GameState(), GameState::LevelPassed);
  EXPECT_EQ(Registry::CurrentLevelNo(), 2);

  const engine::Ref<Level> before = gm->CurrentLevel;
  ASSERT_TRUE(panel.Press("Settings", "Restart"));
  Frames();
  EXPECT_EQ(gm->GameState(), GameState::Playing);
  EXPECT_FALSE(before.Get()) << "the level was loaded again";
  EXPECT_EQ(LiveTemplateIndex(*gm), 1);
  // An option is found by category and label together: "Level" exists under "Set Level" but not
  // under "Settings".
  EXPECT_FALSE(panel.Press("Settings", "Level")) << "no such option";
}

TEST_F(DebugOptionsTest, WithoutAGameManagerRestartIsQuietAndTheLevelOptionsSayWhy) {
  // Only the launch happens here; CreateManager is left out, so the options find no manager to act
  // on.
  Launch(dir.Path());
  DebugOptions::RegisterWith(panel);
  // The range is set by hand so that 4 lies within the limits and the call gets as far as the
  // missing manager.
  DebugOptionsCustomization::AddOptionRange("Level", 1, 10);
  engine::LogCapture cap;
  // Press returns true because the option exists and ran, even when its action had nothing to do.
  EXPECT_TRUE(panel.Press("Settings", "Restart"));
  EXPECT_TRUE(cap.Errors().empty());
  EXPECT_TRUE(panel.SetInt("Set Level", "Level", 4));
  EXPECT_TRUE(panel.Press("Level", "ProgressGame"));
  // One error comes from setting the level and one from ProgressGame; the restart before them
  // added none.
  EXPECT_EQ(cap.Errors().size(), 2u);
  EXPECT_EQ(Registry::CurrentLevelNo(), 1) << "nothing changed";
}

TEST_F(DebugOptionsTest, ResetDataErasesTheStoreAndWritesItAtOnce) {
  const auto file = dir.Path() / "prefs" / "prefs.json";
  engine::PrefsStore stored(file);
  // Registry reads and writes through the store in this table, so the calls below go to the local
  // store. The fixture's own store is put back at the end, before the local one is destroyed.
  game.Services().Table().prefs = &stored;
  Registry::SetCurrentLevelNo(4);
  Registry::SetCoinCount(250);
  Registry::SetSoundEnabled(false);
  // The values have to be on disk first, or an empty file after the reset would prove nothing.
  ASSERT_TRUE(stored.Save());
  DebugOptions::RegisterWith(panel);
  ASSERT_TRUE(panel.Press("Settings", "Reset Data"));
  EXPECT_FALSE(stored.HasUnsavedChanges()) << "the erased store was handed to the writer";
  // The file is written apart from the caller, so the test waits for the writer before it reads
  // the file back.
  stored.WaitForWriter();
  // A second store on the same file sees what the next launch would see, not what the first one
  // holds in memory.
  engine::PrefsStore relaunched(file);
  EXPECT_TRUE(relaunched.Values().empty());
  // With the store empty, Registry falls back to its defaults: level 1, no coins, sound on.
  EXPECT_EQ(Registry::CurrentLevelNo(), 1);
  EXPECT_EQ(Registry::CoinCount(), 0);
  EXPECT_TRUE(Registry::SoundEnabled());
  game.Services().Table().prefs = &prefs;
}

TEST_F(DebugOptionsTest, ScreenPresetIsChosenByNameWithoutAManager) {
  std::vector<std::pair<int, int>> sizes;
  GameManager::SetScreenSizeHandler([&](int w, int h) { sizes.emplace_back(w, h); });
  DebugOptions::RegisterWith(panel);
  EXPECT_EQ(panel.EnumValue("Screen", "ResolutionPreset"), "None");
  ASSERT_TRUE(panel.ChooseEnum("Screen", "ResolutionPreset", "P_1080x1920"));
  EXPECT_EQ(GameManager::ResolutionPreset(), ResolutionPreset::P_1080x1920);
  EXPECT_EQ(panel.EnumValue("Screen", "ResolutionPreset"), "P_1080x1920");
  // Choosing the preset calls the handler once, with the width first.
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1080, 1920}}));
  EXPECT_FALSE(panel.ChooseEnum("Screen", "ResolutionPreset", "P_1x1"));
  EXPECT_FALSE(panel.SetInt("Screen", "ResolutionPreset", 3)) << "not a number option";
  // Neither an unknown preset name nor a number may reach the handler, so the count stays at one.
  EXPECT_EQ(sizes.size(), 1u);
}

TEST_F(DebugOptionsTest, ReloadingTheRemoteConfigurationReadsItsFileAgain) {
  DebugOptions::RegisterWith(panel);
  {
    SCOPED_TRACE("no service installed");
    // The capture ends with this block, so it counts only the error from the press without a
    // service.
    engine::LogCapture cap;
    EXPECT_TRUE(panel.Press("Remote Config", "Reload Remote Configuration"));
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find("remote configuration"), std::string::npos) << cap.Errors()[0];
  }
  const auto file = dir.Path() / "remote_config.json";
  testutil::WriteBytes(file, R"({"TestName": "first"})");
  engine::Services& table = game.Services().Table();
  engine::FileRemoteConfig service(file);
  service.NotifyTo(table.remoteConfigLoaded);
  table.remoteConfig = &service;
  // The first load runs before the counter is attached, so loads counts only the reload that the
  // press causes.
  service.Reload();
  int loads = 0;
  const auto token = table.remoteConfigLoaded->Add([&loads] { ++loads; });
  // The file changes without the service being told, so "second" can come only from reading it
  // again.
  testutil::WriteBytes(file, R"({"TestName": "second"})");
  EXPECT_TRUE(panel.Press("Remote Config", "Reload Remote Configuration"));
  EXPECT_EQ(service.GetString("TestName", ""), "second");
  EXPECT_EQ(loads, 1) << "readers hear of the new values";
  // The callback refers to the local counter and the table points at the local service, so both
  // are detached before the test ends.
  table.remoteConfigLoaded->Remove(token);
  table.remoteConfig = nullptr;
}

TEST(DebugOptions, PropertyChangeReachesBothSubscriberLists) {
  // The options object is shared, and the handlers below write to a local vector, so both have to
  // be removed again.
  DebugOptions& options = DebugOptions::Current();
  options.OnPropertyChanged("Nobody");  // no subscribers: nothing to call
  std::vector<std::string> seen;
  const auto a = options.OptionChanged.Add([&](DebugOptions& sender, const std::string& name) {
    EXPECT_EQ(&sender, &DebugOptions::Current());
    seen.push_back("name " + name);
  });
  const auto b = options.PropertyChanged.Add([&](DebugOptions&, const PropertyChangedEventArgs& e) {
    seen.push_back("args " + e.PropertyName);
  });
  options.OnPropertyChanged("LevelNo");
  options.OptionChanged.Remove(a);
  options.PropertyChanged.Remove(b);
  // The order is part of the check: for one change the OptionChanged subscribers are called before
  // those of PropertyChanged.
  EXPECT_EQ(seen, (std::vector<std::string>{"name LevelNo", "args LevelNo"}));
}

}  // namespace
