/*
 * Checks how a level number becomes a level: the catalogue read from the level info, the order
 * past its last entry, a remote order, and the refusal of unusable content. Tests write assets and
 * stored progress first, then launch, since the catalogue is built at creation and the stored
 * level is loaded on the first frame. Inside the catalogue the number picks the template; beyond
 * it a stored index is reused or a new one is drawn from a shuffled list. The remaining tests
 * parse the level info and check how a loaded level collects its stages and points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "config/config.h"
#include "engine/core/log.h"
#include "engine/services/remote_config.h"
#include "engine/services/trace.h"
#include "game/game_flow_fixture.h"
#include "game/level.h"
#include "game/level_info.h"
#include "gameplay/npc_manager.h"
#include "shared/debug_options_customization.h"
#include "test_paths.h"
#include "test_world.h"

namespace {

using gameflow::GameFlowTest;

// Start writes new levels and Relaunch keeps the files as they are, so a test that prepares its
// own broken or special assets calls Relaunch alone. Stored progress survives both.
class LevelCatalogueTest : public GameFlowTest {
 protected:
  GameManager& Start(int levels, const std::string& fields = R"({"LevelInfo": "LevelInfo"})") {
    gameflow::WriteLevels(dir.Path(), levels);
    return Relaunch(fields);
  }
  // A new World over the same assets and store; the first frame has run.
  GameManager& Relaunch(const std::string& fields = R"({"LevelInfo": "LevelInfo"})") {
    Launch(dir.Path());
    GameManager* gm = CreateManager(fields);
    EXPECT_NE(gm, nullptr);
    Frames();
    return *gm;
  }
  // Template indices played by levels first..last, in order.
  std::vector<int> PlayRange(GameManager& gm, int first, int last) {
    // Each level is really loaded, so past the catalogue every step may use up one entry of the
    // recurring list.
    std::vector<int> out;
    for (int n = first; n <= last; ++n) out.push_back(Play(gm, n));
    return out;
  }
  // Both ends are included: Iota(10, 29) holds 20 values.
  static std::vector<int> Iota(int from, int to) {
    std::vector<int> v(static_cast<size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
  }
  // Takes a copy, so the caller's sequence keeps the order in which it was played.
  static std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

// Numbers are padded to three digits but never cut, so level 1000 simply gets a longer name.
TEST_F(LevelCatalogueTest, TemplatePathsHaveAtLeastThreeDigits) {
  EXPECT_EQ(GameManager::LevelPath(1), "Levels/Level001");
  EXPECT_EQ(GameManager::LevelPath(42), "Levels/Level042");
  EXPECT_EQ(GameManager::LevelPath(1000), "Levels/Level1000");
  GameManager& gm = Start(3);
  EXPECT_EQ(gm.ActiveLevels(), (std::vector<std::string>{"Levels/Level001", "Levels/Level002", "Levels/Level003"}));
}

TEST_F(LevelCatalogueTest, PastTheLastLevelEveryTemplateRecursOncePerShuffledCycle) {
  GameManager& gm = Start(30);
  EXPECT_EQ(PlayRange(gm, 1, 30), Iota(0, 29));
  EXPECT_TRUE(gm.RecurringLevels().empty());

  // Capturing starts after the first 30 levels, so the 30 saves counted below belong to the
  // recurring draws alone.
  engine::TraceCapture trace(game.Services().Trace());
  const std::vector<int> cycle1 = PlayRange(gm, 31, 60);
  EXPECT_EQ(Sorted(cycle1), Iota(0, 29));
  EXPECT_EQ(Registry::ExtendedLevelLastIndex(), cycle1.back());
  EXPECT_EQ(trace.LinesOf("saved").size(), 30u) << "each draw is flushed";
  // A draw takes its entry out of the list. After 30 draws it is empty, and the next level has to
  // fill it again.
  EXPECT_TRUE(gm.RecurringLevels().empty());

  // Sorting shows that no template is left out or repeated within a cycle; comparing the unsorted
  // lists shows that the order changed.
  const std::vector<int> cycle2 = PlayRange(gm, 61, 90);
  EXPECT_EQ(Sorted(cycle2), Iota(0, 29));
  EXPECT_NE(cycle1, cycle2) << "every cycle draws a new order";
}

TEST_F(LevelCatalogueTest, LoopStartLevelLimitsTheRecurringTemplates) {
  GameManager& gm = Start(30, R"({"LevelInfo": "LevelInfo", "LoopAllLevels": false, "LoopStartLevel": 11})");
  // Loop start 11 is index 10, which leaves the 20 templates 10 to 29. A cycle is therefore 20
  // levels long, 31 to 50 and then 51 to 70.
  EXPECT_EQ(Sorted(PlayRange(gm, 31, 50)), Iota(10, 29));
  EXPECT_EQ(Sorted(PlayRange(gm, 51, 70)), Iota(10, 29));
}

// A loop start outside 1..active levels would leave the recurring list empty (or hold -1): it is
// clamped into the catalogue, with one error line for the whole run.
TEST_F(LevelCatalogueTest, LoopStartOutsideTheCatalogueIsClampedAndLoggedOnce) {
  struct Row {
    int loopStart;
    std::vector<int> recurring;
  };
  // With 30 levels, 45 and 31 become 30, so only index 29 recurs; 0 and INT_MIN become 1, so all
  // of them do.
  const Row rows[] = {{45, {29}}, {31, {29}}, {0, Iota(0, 29)}, {INT_MIN, Iota(0, 29)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.loopStart);
    prefs.DeleteAll();
    GameManager& gm = Start(30, R"({"LevelInfo": "LevelInfo", "LoopAllLevels": false, "LoopStartLevel": )" +
                                    std::to_string(row.loopStart) + "}");
    // Opened after the start: the game begins at level 1, and the loop start is first needed when
    // level 31 is drawn.
    engine::LogCapture cap;
    const int n = static_cast<int>(row.recurring.size());
    // Two full cycles are played, so the single error also shows that refilling the list does not
    // log again. For loop start 45 these are just levels 31 and 32, both with index 29.
    std::vector<int> played = PlayRange(gm, 31, 30 + 2 * n);
    EXPECT_EQ(Sorted({played.begin(), played.begin() + n}), row.recurring);
    EXPECT_EQ(Sorted({played.begin() + n, played.end()}), row.recurring);
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find("LoopStartLevel"), std::string::npos);
  }
}

TEST_F(LevelCatalogueTest, AStoredRecurringIndexIsHonouredOnRelaunchAndRestart) {
  // Index 0 is a valid choice and must not be taken for nothing stored.
  for (const int stored : {17, 0}) {
    SCOPED_TRACE("stored index " + std::to_string(stored));
    prefs.DeleteAll();
    // Level 45 lies past the 30 templates, so the number alone does not name one and the stored
    // index decides.
    Registry::SetCurrentLevelNo(45);
    Registry::SetExtendedLevelLastIndex(stored);
    {
      SCOPED_TRACE("relaunch");
      GameManager& gm = Start(30);
      EXPECT_EQ(LiveTemplateIndex(gm), stored);
      EXPECT_TRUE(gm.RecurringLevels().empty()) << "the recurring list is not consumed";
    }
    {
      SCOPED_TRACE("fail and restart");
      GameManager& gm = Relaunch();
      // The failed level has to come back as the same template, so this path must not draw a new
      // one.
      gm.ProgressGame();
      gm.GameOverAfterASecond();
      Seconds(1.1f);
      gm.ProgressGame();
      Frames();
      ASSERT_EQ(gm.GameState(), GameState::Playing);
      EXPECT_EQ(LiveTemplateIndex(gm), stored);
      EXPECT_TRUE(gm.RecurringLevels().empty());
      gm.Restart();
      EXPECT_EQ(LiveTemplateIndex(gm), stored);
      EXPECT_TRUE(gm.RecurringLevels().empty());
    }
    {
      SCOPED_TRACE("a pass draws afresh although the stored index is valid");
      GameManager& gm = Relaunch();
      // The three calls start level 45, pass it, and load level 46. Only the last one draws, which
      // leaves 29 of 30 entries in the list.
      gm.ProgressGame();
      gm.ProgressGame();
      gm.ProgressGame();
      EXPECT_EQ(Registry::CurrentLevelNo(), 46);
      EXPECT_EQ(gm.RecurringLevels().size(), 29u);
      EXPECT_EQ(Registry::ExtendedLevelLastIndex(), LiveTemplateIndex(gm));
    }
  }
}

TEST_F(LevelCatalogueTest, StoredIndicesThatCannotBeHonouredFallBackToTheLevelNumber) {
  struct Row {
    int level;
    int storedIndex;
    bool draws;  // past the catalogue: a new recurring draw
    int expected;
  };
  // 99 is stale (an older, larger catalogue), -1 no index at all; inside the catalogue the
  // level number chooses whatever is stored.
  const Row rows[] = {{45, -1, true, -1}, {45, 99, true, -1}, {4, 99, false, 3}, {4, 0, false, 3}, {4, 2, false, 3}};
  // A drawn index cannot be predicted, so those rows check that the index in play was stored and
  // ignore `expected`.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.level) + "/" + std::to_string(row.storedIndex));
    prefs.DeleteAll();
    Registry::SetCurrentLevelNo(row.level);
    Registry::SetExtendedLevelLastIndex(row.storedIndex);
    GameManager& gm = Start(30);
    EXPECT_EQ(gm.RecurringLevels().size(), row.draws ? 29u : 0u);
    if (row.draws) {
      EXPECT_EQ(Registry::ExtendedLevelLastIndex(), LiveTemplateIndex(gm));
    } else {
      EXPECT_EQ(LiveTemplateIndex(gm), row.expected);
    }
  }
}

TEST_F(LevelCatalogueTest, LevelNumbersZeroAndBelowPlayTheFirstTemplate) {
  GameManager& gm = Start(3);
  // INT_MIN is included because subtracting 1 from it to get an index would overflow.
  for (const int n : {0, -5, INT_MIN}) {
    EXPECT_EQ(Play(gm, n), 0) << n;
    // Only the choice of template is corrected; the stored number stays as it was asked for.
    EXPECT_EQ(Registry::CurrentLevelNo(), n);
  }
}

// A level whose template has no Level on its root is refused like a broken file. The balance in
// memory is the stored one all the same: the first payout adds to it instead of replacing it.
TEST_F(LevelCatalogueTest, ATemplateWithoutLevelIsRefusedAndTheBalanceStillComesFromTheSave) {
  // The level fails to load but the balance must still be read: 789 + 18 gives the 807 checked
  // below. Starting from 0 would overwrite the save with 18.
  Registry::SetCoinCount(789);
  Registry::SetCurrentLevelNo(2);
  Launch(testutil::FixturesDir());
  int resets = 0;
  GameManager::PlayerResetHook = [&resets] { ++resets; };
  GameManager* gm = CreateManager(R"({"LevelInfo": "Levels/LevelInfo"})");
  ASSERT_NE(gm, nullptr);
  engine::LogCapture cap;
  Frames();
  EXPECT_EQ(world->Find("Level002WithoutLevel"), nullptr) << "nothing of it is built";
  EXPECT_FALSE(gm->CurrentLevel.IsAlive());
  EXPECT_EQ(resets, 0);
  ASSERT_EQ(cap.Errors().size(), 2u);
  EXPECT_NE(cap.Errors()[0].find("Level002.json: /: the root object has no Level component"), std::string::npos)
      << cap.Errors()[0];

  EXPECT_EQ(gm->CoinCount, 789);
  gm->UpdateCoinsDiff(18, true);
  EXPECT_EQ(Registry::CoinCount(), 807);
  EXPECT_EQ(prefs.GetInt(Registry::CoinCountKey), 807);

  // The refusal does not block the manager: a later load of a good level works and leaves the
  // balance alone.
  ASSERT_TRUE(gm->GoTo(1, -1));
  Frames();
  EXPECT_TRUE(gm->CurrentLevel.IsAlive());
  EXPECT_EQ(gm->CoinCount, 807);
}

// Carriers in a level written into the test's asset folder: `carriers` of them, each with `fields`
// overriding its wallet, placed unless `placed` is false.
std::string CarrierLevel(int carriers, const std::string& wallet, bool placed = true) {
  // The start point is child 0, so carrier number i stands at /children/(i + 1). The error paths
  // expected below depend on this offset.
  std::string children = R"({"name": "Start", "position": [0, 0, 0]})";
  for (int i = 0; i < carriers; ++i) {
    children += R"(, {"template": "templates/TestCarrier", "name": "C)" + std::to_string(i) + "\"";
    if (placed) children += R"(, "position": [0, 0, )" + std::to_string(i + 5) + "]";
    // The wallet is pasted in as raw JSON text, which lets a case use forms such as 1e30 that no
    // int parameter could carry.
    if (!wallet.empty())
      children += R"(, "overrides": [{"path": "", "component": "NPCManager", "fields": {"m_TotalMoney": )" + wallet + "}}]";
    children += "}";
  }
  return R"({"name": "Level002", "components": [{"type": "Level", "fields": {"StartPoint": "Start"}}], "children": [)" +
         children + "]}";
}

// Content past the limits is refused with the file, the JSON path and the limit, before anything
// is destroyed or built; at the limits a level loads.
TEST_F(LevelCatalogueTest, LevelsPastTheContentLimitsAreRefusedWithTheFilePathAndLimit) {
  struct Case {
    const char* name;
    std::string level;
    const char* expected;  // fragment of the first error, or "" when the level loads
  };
  const int most = Level::kMaxCarriers;
  // 2.15e9 is above INT_MAX, 2147483647, so the value has to be checked before it is converted to
  // an int. With 1001 carriers the last one has i = 1000 and is reported at /children/1001. Where
  // both wallets are too large, the first error names the first carrier.
  const Case cases[] = {
      {"largest wallets, most carriers", CarrierLevel(most, "1000"), ""},
      {"a wallet past the limit", CarrierLevel(2, "1001"),
       "Level002.json: /children/1/overrides/0/fields: m_TotalMoney 1001 is more than 1000 (the limit of a wallet)"},
      {"a wallet past the int range", CarrierLevel(1, "2.15e9"), "/children/1/overrides/0/fields: m_TotalMoney 2150000000 is more than 1000"},
      {"a wallet of 1e30", CarrierLevel(1, "1e30"), "(the limit of a wallet)"},
      {"one carrier too many", CarrierLevel(most + 1, ""),
       "Level002.json: /children/1001: more than 1000 carriers in one level (the limit)"},
      {"a carrier without a position", CarrierLevel(3, "", false),
       "Level002.json: /children/1: a carrier needs a \"position\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case so that level 1 is sound; Level002 is then replaced by the
    // content under test.
    gameflow::WriteLevels(dir.Path(), 2);
    std::filesystem::create_directories(dir.Path() / "templates");
    testutil::WriteBytes(dir.Path() / "templates" / "TestCarrier.json",
                         R"({"name": "Carrier", "components": [{"type": "NPCController"}, {"type": "NPCManager"}]})");
    testutil::WriteBytes(dir.Path() / "Levels" / "Level002.json", c.level);
    // The first case succeeds and leaves level 2 stored, while every case has to begin on level 1.
    Registry::SetCurrentLevelNo(1);
    GameManager& gm = Relaunch();
    ASSERT_EQ(LiveTemplateIndex(gm), 0);
    engine::LogCapture cap;
    const bool loaded = gm.GoTo(2, -1);
    Frames();
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(loaded);
      // The message is evaluated only when the check fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();
      // C999 is the last of the 1000 carriers, so its full wallet shows that the overrides were
      // applied right to the end.
      EXPECT_EQ(world->Find("C999")->GetComponent<NPCManager>()->m_TotalMoney, 1000.0f);
      continue;
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(LiveTemplateIndex(gm), 0) << "the current level stays";
    EXPECT_EQ(world->Find("C0"), nullptr) << "nothing of the refused level is built";
    ASSERT_FALSE(cap.Errors().empty());
    EXPECT_NE(cap.Errors().front().find(c.expected), std::string::npos) << cap.Errors().front();
  }
}

// A template path naming no usable template stops the load before anything changes, like an
// unusable index does.
TEST_F(LevelCatalogueTest, AMissingOrBrokenTemplateChangesNothing) {
  gameflow::WriteLevels(dir.Path(), 4, 2);
  // The text breaks off inside a string, so level 4 has a file that cannot be parsed, whereas
  // level 3 has no usable template at all.
  testutil::WriteBytes(dir.Path() / "Levels" / "Level004.json", R"({"name": "Level004", "components": [{"type": "Lev)");
  GameManager& gm = Relaunch();
  int resets = 0, loaded = 0;
  GameManager::PlayerResetHook = [&resets] { ++resets; };
  gm.LevelLoaded.Add([&loaded] { ++loaded; });
  ASSERT_EQ(Play(gm, 2), 1);
  // The good load of level 2 has just raised both counters; they must stay at 0 through the
  // refused loads.
  resets = loaded = 0;
  for (const int level : {3, 4}) {
    SCOPED_TRACE(level);
    engine::LogCapture cap;
    gm.GoTo(level, -1);
    Frames();
    EXPECT_EQ(LiveTemplateIndex(gm), 1) << "the current level stays";
    EXPECT_EQ(Registry::CurrentLevelNo(), 2);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(loaded, 0);
    ASSERT_EQ(cap.Errors().size(), 2u) << "the store's error naming the file, then the level's";
    // Cutting off the 7 characters of "Levels/" leaves "Level003", which appears in a file name
    // whatever folder is printed before it. The second error has to hold the whole template path.
    EXPECT_NE(cap.Errors()[0].find(GameManager::LevelPath(level).substr(7)), std::string::npos) << cap.Errors()[0];
    EXPECT_NE(cap.Errors()[1].find(GameManager::LevelPath(level)), std::string::npos) << cap.Errors()[1];
  }
}

TEST_F(LevelCatalogueTest, EachTemplateIsLoadedOncePerLaunch) {
  GameManager& gm = Start(3);
  Play(gm, 2);
  Play(gm, 1);
  Play(gm, 2);
  Play(gm, 1);
  // Level 1 was loaded on the first frame and level 2 by the first Play; the later visits reuse
  // those two templates.
  EXPECT_EQ(world->Resources().LoadCount(), 2u);
  EXPECT_EQ(gm.CurrentLevel->SourceTemplate, world->Resources().LoadTemplate("Levels/Level001"));
}

TEST_F(LevelCatalogueTest, AnUnusableLevelInfoLeavesAnEmptyCatalogueAndLoadsNothing) {
  testutil::WriteBytes(dir.Path() / "LevelInfo.json", R"({"LevelCount": 0})");
  engine::LogCapture cap;
  int resets = 0;
  GameManager::PlayerResetHook = [&resets] { ++resets; };
  GameManager& gm = Relaunch();
  // The failed load is not tried and logged again each frame: after three frames there are still
  // just two errors.
  Frames(2);
  EXPECT_TRUE(gm.ActiveLevels().empty());
  EXPECT_FALSE(gm.CurrentLevel.IsAlive());
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(gm.GameState(), GameState::MainMenu);
  EXPECT_EQ(cap.Errors().size(), 2u);
  EXPECT_NE(gm.LevelLoadError().find("\"LevelInfo\" lists no level"), std::string::npos) << gm.LevelLoadError();
  // Without a loaded level the start button must not lead to Playing, so the state stays at
  // MainMenu.
  gm.ProgressGame();
  EXPECT_EQ(gm.GameState(), GameState::MainMenu) << "nothing to play";
}

// Tools show the asset's members with their metadata: the level count is the authoring tool's
// to maintain, so it is shown read-only; the stamp is an ordinary member.
TEST(LevelInfoTest, TheLevelCountIsMarkedReadOnlyForTools) {
  std::vector<std::pair<std::string, bool>> shown;
  for (const auto& field : LevelInfo::Fields()) shown.emplace_back(std::string(field.name), field.meta.readOnly);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"LevelCount", true}, {"LastUpdated", false}}));
}

TEST(LevelInfoTest, RefusesWhatIsNoLevelCountWithTheFileAndMember) {
  struct Row {
    const char* text;
    std::optional<int> count;
  };
  // Only whole numbers from 1 up that fit the member are accepted: 2.5 and "5" are refused rather
  // than converted, and 99999999999 is beyond 32 bits. The last row lacks its closing brace.
  const Row rows[] = {
      {R"({"LevelCount": 5, "LastUpdated": 1596550980})", 5},
      {R"({"LevelCount": 1})", 1},
      {R"({"LevelCount": 0})", std::nullopt},
      {R"({"LevelCount": -3})", std::nullopt},
      {R"({"LevelCount": "5"})", std::nullopt},
      {R"({"LevelCount": 2.5})", std::nullopt},
      {R"({"LevelCount": 99999999999})", std::nullopt},
      {R"({"Levels": 5})", std::nullopt},
      {R"([5])", std::nullopt},
      {R"({"LevelCount": 5)", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    engine::LogCapture cap;
    const auto info = LevelInfo::Parse(row.text, "assets/LevelInfo.json");
    EXPECT_EQ(info ? std::optional(info->LevelCount) : std::nullopt, row.count);
    if (!row.count) {
      ASSERT_EQ(cap.Errors().size(), 1u);
      // rfind with position 0 matches only at the start, so this checks that the message begins
      // with the file name.
      EXPECT_EQ(cap.Errors()[0].rfind("assets/LevelInfo.json: ", 0), 0u) << cap.Errors()[0];
    }
  }
}

// Stages made in another order than the hierarchy's, or outside the level, or under an inactive
// object: the level lists its own active ones in hierarchy order.
TEST(LevelStages, ListedInHierarchyOrderWhateverTheOrderTheyWereMadeIn) {
  testutil::TestWorld w;
  engine::GameObject* root = w.CreateObject("level");
  engine::GameObject* first = w.CreateObject("first", &root->GetTransform());
  engine::GameObject* second = w.CreateObject("second", &root->GetTransform());
  engine::GameObject* off = w.CreateObject("off", &root->GetTransform());
  off->SetActive(false);
  const auto stage = [&w](const char* name, engine::GameObject* parent) {
    engine::GameObject* o = w.CreateObject(name, &parent->GetTransform());
    o->AddComponent<Stage>();
    return o;
  };
  stage("second.b", second);
  stage("first.a", first);
  stage("hidden", off);
  // Added after its child "second.b" got its own stage, yet listed before it: a parent comes ahead
  // of its children.
  second->AddComponent<Stage>();
  engine::GameObject* moved = stage("moved", w.CreateObject("elsewhere"));
  // The move makes it the second child of "first", between "first.a" and "first.c", and that place
  // decides its position in the list.
  moved->GetTransform().SetParent(&first->GetTransform(), false);
  stage("first.c", first);
  stage("other level", w.CreateObject("other"));
  // Added last, when all stages are in place. "hidden" is left out because its parent is inactive,
  // and "other level" because it lies outside the root.
  const Level* level = root->AddComponent<Level>();
  std::vector<std::string> names;
  for (const auto& s : level->Stages()) names.push_back(s->Object().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"first.a", "moved", "first.c", "second", "second.b"}));
}

TEST_F(LevelCatalogueTest, LevelComponentCollectsActiveStagesAndBindsItsPoints) {
  Launch(testutil::FixturesDir());
  GameManager* gm = CreateManager(R"({"LevelInfo": "Levels/LevelInfo"})");
  ASSERT_NE(gm, nullptr);
  Frames();
  const Level* level = gm->CurrentLevel.Get();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->NumberOfStages(), 3) << "StageA, StageB and its child; the inactive one is left out";
  EXPECT_EQ(level->Stages()[1]->Object().Name(), "StageB");
  ASSERT_TRUE(level->StartPoint().IsAlive());
  EXPECT_EQ(level->StartPoint()->Name(), "Start");
  ASSERT_EQ(level->Stairs.size(), 3u);
  EXPECT_EQ(level->Stairs[0]->Name(), "Step1");
  EXPECT_EQ(level->Stairs[2]->Name(), "Step3");

  Level& live = *gm->CurrentLevel.Get();
  struct Row {
    int current;
    bool first;
    bool nextAvailable;
  };
  // A next stage exists when current + 1 lies within 0 to 2. So -1, before the first stage, has
  // one, while 2 gives 3 and -2 gives -1, and neither of those names a stage.
  for (const Row r :
       {Row{-1, false, true}, Row{0, true, true}, Row{1, false, true}, Row{2, false, false}, Row{-2, false, false}}) {
    live.CurrentStageIndex = r.current;
    EXPECT_EQ(live.IsInFirstStage(), r.first) << r.current;
    EXPECT_EQ(live.IsNextStageAvailable(), r.nextAvailable) << r.current;
  }
  for (const int i : {-1, 0, 2, 3}) EXPECT_EQ(live.IsStageAvailable(i), i >= 0 && i < 3) << i;
}

// The remote order, read before the catalogue is built, replaces the default order only when it
// names at least 50 playable levels.
TEST_F(LevelCatalogueTest, ARemoteLevelOrderIsUsedOnlyWithFiftyPlayableLevels) {
  struct Row {
    const char* order;
    std::vector<std::string> firstPaths;
    size_t size;
  };
  // A range may run downwards. In the second row the repeated 5 counts once, and 0 and 61-70 name
  // no level among the 60, so exactly 50 remain and the order is used. The third row has 49 left
  // and falls back to the default list.
  const Row rows[] = {
      {"60-1", {"Levels/Level060", "Levels/Level059"}, 60},
      {"5, 1-50, 0, 61-70", {"Levels/Level005", "Levels/Level001"}, 50},
      {"1-49, 61-70", {"Levels/Level001", "Levels/Level002"}, 60},  // 49 playable: the default list
      {"3, 1-60 ,", {"Levels/Level001", "Levels/Level002"}, 60},    // a syntax error: no order
  };
  gameflow::WriteLevels(dir.Path(), 60);
  engine::FileRemoteConfig remote(dir.Path() / "remote_config.json");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.order);
    engine::LogCapture cap;
    UseRemoteConfig(remote);  // in the table of this launch
    // The order sits in a JSON text that is itself a string inside the outer JSON, hence the
    // escaped quotes. It has to be loaded before Relaunch, which builds the catalogue.
    remote.LoadText(std::string(R"({"levelConfig": "{\"lo\": \")") + row.order + R"(\"}"})");
    GameManager& gm = Relaunch();
    ASSERT_EQ(gm.ActiveLevels().size(), row.size);
    EXPECT_EQ(gm.ActiveLevels()[0], row.firstPaths[0]);
    EXPECT_EQ(gm.ActiveLevels()[1], row.firstPaths[1]);
    // The range offered for debugging follows the list in use, so the second row gives 50 and not
    // 60.
    EXPECT_EQ(DebugOptionsCustomization::GetOptionRange("Level")->Max, static_cast<double>(row.size));
  }
  // Leave the process-wide reader with an order that changes nothing for later tests.
  UseRemoteConfig(remote);
  // One level is fewer than fifty, so this order leaves the default list in force.
  remote.LoadText(R"({"levelConfig": "{\"lo\": \"1\"}"})");
  // `remote` ends with this function, so the table must not keep pointing to it.
  game.Services().Table().remoteConfig = nullptr;
}

}  // namespace
