/*
 * Plays sessions through a GameManager in a simulated world and checks the states, stored values,
 * analytics calls and trace lines that come out. A typical test writes generated levels, launches
 * a world over them, creates the manager, and then steps frames or seconds by hand, so timing is
 * exact. Stored progress has to be in place before the first frame, because the level and the coin
 * balance are read then. From there ProgressGame, GameOverAfterASecond, Restart and the coin calls
 * drive the manager, while the fixture's preferences, analytics and app settings show what it did
 * to the outside.
 */
#include "game/game_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/services/prefs_format.h"
#include "engine/services/trace.h"
#include "game/game_flow_fixture.h"
#include "shared/debug_options_customization.h"

namespace {

using engine::AnalyticsCall;
using gameflow::GameFlowTest;

// Start launches anew on each call, so tests that loop over cases take a fresh reference every
// time. Values stored in the fixture's preferences carry over between launches unless a test
// deletes them.
class GameManagerTest : public GameFlowTest {
 protected:
  // Three generated levels; the manager is created and its first frame has loaded the stored level.
  GameManager& Start(int levels = 3) {
    // The levels must be on disk before the manager exists: creation already builds the list of
    // active levels, ahead of the first frame.
    gameflow::WriteLevels(dir.Path(), levels);
    Launch(dir.Path());
    GameManager* gm = CreateManager();
    // ASSERT_NE only works in functions returning void, so this helper, which returns a reference,
    // has to use EXPECT_NE.
    EXPECT_NE(gm, nullptr);
    Frames();
    return *gm;
  }

  // Records every announced state with the frame it was announced in.
  void RecordStates(GameManager& gm) {
    // Only states announced after this call are recorded, which is why tests call it once their
    // setup transitions are over.
    gm.GameStateChanged.Add([this](GameState s) { states.push_back({s, world->GetTime().FrameCount()}); });
  }

  // The frame number lets a test tell two states announced in one frame from two announced in
  // successive frames.
  struct Announced {
    GameState state;
    uint64_t frame;
  };
  std::vector<Announced> states;
};

// A correctly sealed save whose coins are negative: the balance starts from 0 and payouts count.
TEST_F(GameManagerTest, ASavedNegativeBalanceStartsFromZeroAndPayoutsAreStored) {
  gameflow::WriteLevels(dir.Path(), 2);
  const auto file = dir.Path() / "prefs.json";
  testutil::WriteBytes(file, engine::EncodePrefsFile({{"CoinCountKey", -40}, {"CurrentLevelKey", -2}}));
  engine::PrefsStore stored(file);
  // The table keeps a pointer to this local store, so it is swapped in before the launch and has
  // to be swapped out before the function ends.
  game.Services().Table().prefs = &stored;
  Launch(dir.Path());
  engine::LogCapture cap;
  GameManager* gm = CreateManager();
  ASSERT_NE(gm, nullptr);
  Frames();
  EXPECT_EQ(cap.Errors().size(), 2u);
  EXPECT_EQ(LiveTemplateIndex(*gm), 0);
  EXPECT_EQ(gm->CoinCount, 0);
  // Counting on from the stored -40 would give -22; the expected 18 shows that the payout is added
  // to 0.
  gm->UpdateCoinsDiff(18, true);
  EXPECT_EQ(gm->CoinCount, 18);
  // The file is written in the background. Waiting first lets the second store below read the
  // finished file, which proves that 18 is on disk and not just in memory.
  stored.WaitForWriter();
  EXPECT_EQ(engine::PrefsStore(file).GetInt("CoinCountKey"), 18);
  // The world is closed while `stored` is still alive, and only then does the table point back to
  // the fixture's store.
  CloseWorld();
  game.Services().Table().prefs = &prefs;
}

TEST_F(GameManagerTest, CreationRegistersAndAsksThePlatformButLoadsOnTheFirstFrame) {
  gameflow::WriteLevels(dir.Path(), 4);
  Launch(dir.Path());
  // The camera has to exist before the manager, because MainCamera is expected to be bound before
  // a frame has run.
  world->CreateObject("Main Camera")->AddComponent<engine::Camera>();
  int resets = 0;
  GameManager::PlayerResetHook = [&resets] { ++resets; };
  // Level numbers count from 1 and template indices from 0, so the stored level 2 shows up below
  // as index 1.
  Registry::SetCurrentLevelNo(2);
  Registry::SetCoinCount(75);

  GameManager* gm = CreateManager();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(GameManager::Instance(), gm);
  EXPECT_TRUE(gm->MainCamera.IsAlive());
  EXPECT_EQ(gm->GameState(), GameState::MainMenu);
  EXPECT_EQ(appSettings->targetFrameRate, 60);
  EXPECT_TRUE(appSettings->touchesAsMouse);
  // The range of the debug option follows the catalogue: four levels written give 1 to 4.
  EXPECT_EQ(DebugOptionsCustomization::GetOptionRange("Level"), DebugOptionRange(1.0, 4.0));
  EXPECT_EQ(gm->ActiveLevels().size(), 4u);
  EXPECT_FALSE(gm->CurrentLevel.IsAlive());
  EXPECT_EQ(resets, 0);

  int loaded = 0, coinEvents = 0;
  // Handlers added after creation still hear of the first load, since loading waits for the first
  // frame.
  gm->LevelLoaded.Add([&loaded] { ++loaded; });
  gm->OnCoinUpdated.Add([&coinEvents] { ++coinEvents; });
  Frames();
  EXPECT_FALSE(gm->FirstUpdate);
  EXPECT_EQ(LiveTemplateIndex(*gm), 1);
  EXPECT_EQ(gm->CoinCount, 75);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(coinEvents, 1);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(gm->GameState(), GameState::MainMenu) << "nothing runs before the start button";
  EXPECT_TRUE(analytics->events.empty());
  Frames(3);
  EXPECT_EQ(loaded, 1) << "the first-frame load runs once";

  CloseWorld();
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

// One ProgressGame call from each state: where it leads, what it reports, what it loads.
TEST_F(GameManagerTest, ProgressGameMovesOneStepFromEveryState) {
  struct Row {
    GameState from;
    GameState to;
    std::vector<AnalyticsCall> reports;
    int storedLevelAfter;
    bool reloads;
  };
  // Passing raises the stored level to 2 but keeps the old instance; the reload belongs to the
  // step out of LevelPassed. That row stays at level 1 because its state is set directly, without
  // a pass that would raise the number. GameOver only leads to Loading here, and its reload comes
  // a frame later.
  const Row rows[] = {
      {GameState::MainMenu, GameState::Playing, {AnalyticsCall::LevelStarted}, 1, false},
      {GameState::Loading, GameState::Loading, {}, 1, false},
      {GameState::Playing, GameState::LevelPassed, {AnalyticsCall::LevelCompleted}, 2, false},
      {GameState::LevelPassed, GameState::Playing, {AnalyticsCall::LevelStarted}, 1, true},
      {GameState::GameOver, GameState::Loading, {}, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToString(row.from));
    // The Playing row leaves level 2 in the store; without this the next row would start from
    // there.
    prefs.DeleteAll();
    GameManager& gm = Start();
    gm.SetGameState(row.from);
    // Setting the state reports too, for example LevelStarted for Playing, so only calls made by
    // ProgressGame may remain.
    analytics->events.clear();
    // A handle, not the address: a new level may be built where the old one was.
    const engine::Ref<Level> before = gm.CurrentLevel.Get();
    gm.ProgressGame();
    EXPECT_EQ(gm.GameState(), row.to);
    EXPECT_EQ(AnalyticsCalls(), row.reports);
    EXPECT_EQ(Registry::CurrentLevelNo(), row.storedLevelAfter);
    EXPECT_EQ(gm.CurrentLevel.Get() != before.Get(), row.reloads);
    if (row.from == GameState::Playing) {
      EXPECT_FALSE(prefs.HasUnsavedChanges()) << "the raised level is flushed";
    }
  }
}

// SetGameState does not compare the new state with the current one. A caller that writes Playing
// again to be sure of it sends a second LevelStarted and runs every handler again.
TEST_F(GameManagerTest, WritingTheSameStateTwiceReportsAndAnnouncesTwice) {
  GameManager& gm = Start();
  RecordStates(gm);
  gm.SetGameState(GameState::Playing);
  gm.SetGameState(GameState::Playing);
  EXPECT_EQ(AnalyticsCalls(), (std::vector{AnalyticsCall::LevelStarted, AnalyticsCall::LevelStarted}));
  EXPECT_EQ(states.size(), 2u);
}

TEST_F(GameManagerTest, RestartAfterGameOverPassesThroughLoadingForOneFrameAndReloadsTheSameLevel) {
  Registry::SetCurrentLevelNo(2);
  GameManager& gm = Start();
  gm.ProgressGame();
  gm.GameOverAfterASecond();
  // The delay is one second: at 0.9 s the game still runs, and at 0.9 + 0.2 = 1.1 s it is over.
  Seconds(0.9f);
  EXPECT_EQ(gm.GameState(), GameState::Playing);
  Seconds(0.2f);
  ASSERT_EQ(gm.GameState(), GameState::GameOver);

  RecordStates(gm);
  // The handle outlives the level it refers to, so it can tell later whether the failed instance
  // was destroyed.
  const engine::Ref<Level> failed = gm.CurrentLevel;
  gm.ProgressGame();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].state, GameState::Loading);
  EXPECT_EQ(failed.Get(), gm.CurrentLevel.Get()) << "nothing is reloaded in the Loading frame";
  Frames();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1].state, GameState::Playing);
  EXPECT_EQ(states[1].frame, states[0].frame + 1);
  EXPECT_FALSE(failed.IsAlive()) << "the failed instance is destroyed";
  EXPECT_EQ(LiveTemplateIndex(gm), 1);
  EXPECT_EQ(Registry::CurrentLevelNo(), 2);
}

TEST_F(GameManagerTest, DelayedGameOverIsIgnoredOnceTheLevelIsPassed) {
  GameManager& gm = Start();
  gm.ProgressGame();
  gm.GameOverAfterASecond();
  // The game over is due at 1.0 s, the pass comes at 0.5 s and the last check at 1.5 s. The
  // delayed call therefore comes due in LevelPassed and must do nothing there.
  Seconds(0.5f);
  gm.ProgressGame();  // the ending sequence finished first
  Seconds(1.0f);
  EXPECT_EQ(gm.GameState(), GameState::LevelPassed);
  EXPECT_EQ(AnalyticsCalls(), (std::vector{AnalyticsCall::LevelStarted, AnalyticsCall::LevelCompleted}));
}

// A game over scheduled in one life must not end the next level or the restarted one.
TEST_F(GameManagerTest, AStaleGameOverNeverEndsTheNextLevel) {
  {
    SCOPED_TRACE("passed, then the next level tapped at once");
    GameManager& gm = Start();
    gm.ProgressGame();
    gm.GameOverAfterASecond();
    // The first call passes the level and the second starts the next one, both while the game over
    // is still pending. The 1.5 s that follow run past its due time.
    gm.ProgressGame();
    gm.ProgressGame();
    Seconds(1.5f);
    EXPECT_EQ(gm.GameState(), GameState::Playing);
  }
  {
    SCOPED_TRACE("two deaths in one life, restart tapped at once");
    prefs.DeleteAll();
    GameManager& gm = Start();
    gm.ProgressGame();
    gm.GameOverAfterASecond();
    Seconds(0.5f);
    // Counted from the first death, the game over comes at 1.0 s and the restart at 1.1 s. A
    // second timer started here at 0.5 s would fire at 1.5 s, about 0.4 s into the new life,
    // unless it is dropped.
    gm.GameOverAfterASecond();  // a kill volume touched after the money ran out
    Seconds(0.6f);
    ASSERT_EQ(gm.GameState(), GameState::GameOver);
    gm.ProgressGame();
    Frames();
    ASSERT_EQ(gm.GameState(), GameState::Playing);
    Seconds(1.5f);
    EXPECT_EQ(gm.GameState(), GameState::Playing);
    // Two deaths in one life count as one failure in the analytics.
    int fails = 0;
    for (const auto& e : analytics->events) fails += e.call == AnalyticsCall::LevelFailed ? 1 : 0;
    EXPECT_EQ(fails, 1);
  }
  {
    SCOPED_TRACE("a death reported after the game over, restart tapped at once");
    prefs.DeleteAll();
    GameManager& gm = Start();
    gm.ProgressGame();
    gm.GameOverAfterASecond();
    Seconds(1.1f);
    ASSERT_EQ(gm.GameState(), GameState::GameOver);
    gm.GameOverAfterASecond();  // the collapsed body falls into a kill volume
    // The restart follows in the same frame as the late death report, so a timer from that report
    // would come due inside the new life, within the 1.5 s waited below.
    gm.ProgressGame();
    Frames();
    ASSERT_EQ(gm.GameState(), GameState::Playing);
    Seconds(1.5f);
    EXPECT_EQ(gm.GameState(), GameState::Playing);
  }
}

TEST_F(GameManagerTest, GameOverWaitsOneSecondOfGameTime) {
  GameManager& gm = Start();
  gm.ProgressGame();
  world->GetTime().SetTimeScale(0.15f);  // aiming
  gm.GameOverAfterASecond();
  Seconds(6.0f);  // 0.9 s of game time
  EXPECT_EQ(gm.GameState(), GameState::Playing);
  // Another 1.0 s at scale 0.15 adds 0.15 s of game time, which makes 1.05 s in all and passes the
  // one-second mark.
  Seconds(1.0f);
  EXPECT_EQ(gm.GameState(), GameState::GameOver);
  gm.GameOver();
  EXPECT_EQ(AnalyticsCalls().back(), AnalyticsCall::LevelFailed);
  EXPECT_EQ(AnalyticsCalls().size(), 2u) << "GameOver outside Playing is ignored";
}

TEST_F(GameManagerTest, PassingLevelSevenReportsSevenAndStoresEightFlushed) {
  const auto file = dir.Path() / "prefs.json";
  engine::PrefsStore stored(file);
  // Swapped in before the level is stored and the manager is started, so that all progress of this
  // test goes to the real file.
  game.Services().Table().prefs = &stored;
  Registry::SetCurrentLevelNo(7);
  GameManager& gm = Start(10);
  gm.ProgressGame();
  int levelOnPanel = 0;
  // The level number is raised only after LevelPassed has been announced, so a handler that shows
  // the number still reads 7, the level just finished.
  gm.GameStateChanged.Add([&levelOnPanel](GameState s) {
    if (s == GameState::LevelPassed) levelOnPanel = Registry::CurrentLevelNo();
  });
  gm.ProgressGame();
  EXPECT_EQ(levelOnPanel, 7);
  ASSERT_EQ(analytics->events.back().call, AnalyticsCall::LevelCompleted);
  EXPECT_EQ(analytics->events.back().level, 7);
  stored.WaitForWriter();
  EXPECT_EQ(engine::PrefsStore(file).GetInt(Registry::CurrentLevelKey, 0), 8) << "not flushed";

  gm.ProgressGame();
  // Level 8 uses template index 7; ten levels were written so that it lies inside the catalogue.
  EXPECT_EQ(LiveTemplateIndex(gm), 7);
  EXPECT_EQ(analytics->events.back().level, 8);
  CloseWorld();
  game.Services().Table().prefs = &prefs;
}

TEST_F(GameManagerTest, DebugRestartReloadsAtOnceAndCancelsAPendingGameOver) {
  Registry::SetCurrentLevelNo(3);
  GameManager& gm = Start();
  gm.ProgressGame();
  gm.GameOverAfterASecond();
  RecordStates(gm);
  const engine::Ref<Level> before = gm.CurrentLevel;
  // Unlike ProgressGame after a game over, Restart replaces the level within the call and
  // announces only Playing.
  gm.Restart();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].state, GameState::Playing) << "no Loading state";
  EXPECT_NE(gm.CurrentLevel.Get(), before.Get());
  EXPECT_EQ(LiveTemplateIndex(gm), 2);
  // Long enough for the game over scheduled before the restart to have come due.
  Seconds(1.5f);
  EXPECT_EQ(gm.GameState(), GameState::Playing);
}

TEST_F(GameManagerTest, CoinUpdatesStoreFlushAndAnnounce) {
  GameManager& gm = Start();
  int events = 0;
  gm.OnCoinUpdated.Add([&events] { ++events; });

  // With false the new balance and its event stay in memory: the store still holds 0 until the
  // next call passes true.
  gm.UpdateCoins(120, false);
  EXPECT_EQ(gm.CoinCount, 120);
  EXPECT_EQ(Registry::CoinCount(), 0);
  EXPECT_EQ(events, 1);
  gm.UpdateCoins(130, true);
  EXPECT_EQ(Registry::CoinCount(), 130);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  EXPECT_EQ(events, 2);

  struct Row {
    int balance;
    int diff;
    int after;
    bool refusedWithError;
  };
  // A payout is applied in full or not at all: 5 - 10 leaves 5 rather than 0. INT_MIN is included
  // because its negation does not fit an int, so a check that negates the difference would
  // overflow.
  const Row rows[] = {
      {5, -10, 5, false},  // would go negative: ignored as a whole
      {5, -5, 0, false},
      {5, 20, 25, false},
      {INT_MAX - 1, 5, INT_MAX - 1, true},  // beyond 32 bits: refused, never wrapped
      {INT_MAX - 1, 1, INT_MAX, false},
      {0, INT_MIN, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.balance) + " + " + std::to_string(r.diff));
    gm.UpdateCoins(r.balance, true);
    // Counted after UpdateCoins, which sends an event of its own; a refused difference must add
    // none.
    const int eventsBefore = events;
    engine::LogCapture cap;
    gm.UpdateCoinsDiff(r.diff, true);
    EXPECT_EQ(gm.CoinCount, r.after);
    EXPECT_EQ(Registry::CoinCount(), r.after);
    EXPECT_EQ(events - eventsBefore, r.after != r.balance ? 1 : 0);
    EXPECT_EQ(cap.Errors().size(), r.refusedWithError ? 1u : 0u);
  }
}

TEST_F(GameManagerTest, ResolutionPresetsApplyTheirSizeWindowed) {
  std::vector<std::pair<int, int>> applied;
  // No handler is set yet, so this request goes to the app settings service. Once one is set
  // below, the service gets no more, and its count is still 1 at the end.
  GameManager::SetResolutionPreset(ResolutionPreset::P_886x1920);
  EXPECT_EQ(GameManager::ResolutionPreset(), ResolutionPreset::P_886x1920);
  ASSERT_EQ(appSettings->screenRequests.size(), 1u) << "without a handler the app settings service applies it";
  EXPECT_EQ(appSettings->screenRequests[0], (engine::RecordingAppSettingsService::ScreenRequest{886, 1920, true}));

  GameManager::SetScreenSizeHandler([&applied](int w, int h) { applied.emplace_back(w, h); });
  for (const ResolutionPresetInfo& info : kResolutionPresets) {
    applied.clear();
    GameManager::SetResolutionPreset(info.Preset);
    EXPECT_EQ(GameManager::ResolutionPreset(), info.Preset);
    if (info.Preset == ResolutionPreset::None) {
      EXPECT_TRUE(applied.empty()) << "None keeps the current size";
    } else {
      EXPECT_EQ(applied, (std::vector<std::pair<int, int>>{{info.Width, info.Height}})) << info.Name;
    }
  }
  EXPECT_EQ(appSettings->screenRequests.size(), 1u);
  // The preset is static and outlives the test, so it is put back to None.
  GameManager::SetResolutionPreset(ResolutionPreset::None);
}

// The names and fields that tools read from the trace, for one pass.
TEST_F(GameManagerTest, TraceRecordsStatesLoadsCoinsAndSaves) {
  // Capturing starts before the manager is created; otherwise the MainMenu line and the first
  // level load would be lost.
  engine::TraceCapture trace(game.Services().Trace());
  GameManager& gm = Start();
  gm.ProgressGame();
  gm.UpdateCoins(40, true);
  gm.ProgressGame();
  gm.ProgressGame();

  std::vector<std::string> states;
  for (const auto& line : trace.LinesOf("state")) states.push_back(nlohmann::json::parse(line)["state"]);
  EXPECT_EQ(states, (std::vector<std::string>{"MainMenu", "Playing", "LevelPassed", "Playing"}));
  const auto loads = trace.LinesOf("level_loaded");
  // One load comes from the first frame and one from the last ProgressGame, which leaves
  // LevelPassed for level 2.
  ASSERT_EQ(loads.size(), 2u);
  const auto second = nlohmann::json::parse(loads[1]);
  EXPECT_EQ(second["level"], 2);
  EXPECT_EQ(second["template"], "Levels/Level002");
  EXPECT_EQ(second["index"], 1);
  // Reading the stored balance on the first frame writes no such line; only UpdateCoins does.
  ASSERT_EQ(trace.LinesOf("coins").size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(trace.LinesOf("coins")[0])["balance"], 40);
  EXPECT_EQ(trace.LinesOf("saved").size(), 2u) << "coin update and level pass";
  for (const auto& line : trace.Lines()) {
    const auto j = nlohmann::json::parse(line);
    EXPECT_TRUE(j.contains("frame") && j.contains("t") && j.contains("ev")) << line;
  }
}

}  // namespace
