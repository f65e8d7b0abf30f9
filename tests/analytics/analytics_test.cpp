/*
 * Drives the analytics sender through whole level attempts and through direct Send calls, then
 * compares what two recording services, social and analytics, received. The fixture supplies the
 * world, the clock and both recorders, so a test typically launches, obtains the sender, lets
 * frames run, acts and reads the recorded events. The frames after launch matter because the
 * sender initialises the social service there, and until that succeeds no social event is
 * recorded. The expected lists also fix the split between the services: retries and stages go to
 * social alone.
 */
#include "analytics/analytics.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/remote_config.h"
#include "game/game_flow_fixture.h"

namespace {

using engine::AnalyticsCall;
using engine::EventParams;
using Varnox::Analytics;

class AnalyticsTest : public gameflow::GameFlowTest {
 protected:
  // Levels and a manager, with the sender created and started the way the boot scene does it.
  GameManager& Start() {
    gameflow::WriteLevels(dir.Path(), 3);
    Launch(dir.Path());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so need
    // a void function.
    EXPECT_NE(Analytics::Instance(*world), nullptr);
    GameManager* gm = CreateManager();
    EXPECT_NE(gm, nullptr);
    Frames();
    return *gm;
  }
  void Die(GameManager& gm) {
    gm.GameOverAfterASecond();
    // Runs just past the one-second delay. A failed ASSERT below leaves only this helper, and the
    // calling test goes on.
    Seconds(1.1f);
    ASSERT_EQ(gm.GameState(), GameState::GameOver);
  }
  static EventParams LevelText(const char* level) { return EventParams().SetString("Level", level); }
};

TEST_F(AnalyticsTest, FailTwiceThenPassReportsRetriesAndTheDuration) {
  GameManager& gm = Start();
  gm.ProgressGame();
  Die(gm);
  gm.ProgressGame();  // restart routine
  Frames();
  Die(gm);
  gm.Restart();
  Seconds(2.0f);
  gm.ProgressGame();

  // A retry follows the start it belongs to, which puts the two retries at indices 3 and 6. The
  // analytics list below has six entries instead of eight because it gets no retry call.
  EXPECT_EQ(SocialNames(), (std::vector<std::string>{"StartLevel", "FailLevel", "StartLevel", "RetryLevel", "FailLevel",
                                                     "StartLevel", "RetryLevel", "PassLevel"}));
  EXPECT_EQ(AnalyticsCalls(),
            (std::vector{AnalyticsCall::LevelStarted, AnalyticsCall::LevelFailed, AnalyticsCall::LevelStarted,
                         AnalyticsCall::LevelFailed, AnalyticsCall::LevelStarted, AnalyticsCall::LevelCompleted}));
  const auto& s = social->events;
  for (const size_t i : {0u, 1u, 2u, 4u, 5u, 7u}) EXPECT_EQ(s[i].params, LevelText("1")) << s[i].name;
  for (const size_t i : {0u, 1u, 2u, 4u, 5u}) EXPECT_FALSE(s[i].value.has_value()) << s[i].name;
  EXPECT_EQ(s[3].value, 1.0f);
  // Retry reports carry the level as an integer, while the other level events carry it as text.
  // The event's value repeats the retry count.
  EXPECT_EQ(s[3].params, EventParams().SetInt("Level", 1).SetInt("RetryCount", 1));
  EXPECT_EQ(s[6].value, 2.0f);
  EXPECT_EQ(s[6].params, EventParams().SetInt("Level", 1).SetInt("RetryCount", 2));
  ASSERT_TRUE(s[7].value);
  // The duration runs from the latest start, after Restart, so the two failed attempts add nothing
  // to the 2 seconds.
  EXPECT_NEAR(*s[7].value, 2.0f, 0.05f);

  for (const auto& e : analytics->events) EXPECT_EQ(e.level, 1);
  EXPECT_FALSE(analytics->events[0].params) << "level started carries no parameter set";
  EXPECT_FALSE(analytics->events[1].params);
  const auto& completed = analytics->events.back();
  ASSERT_TRUE(completed.params);
  const auto* duration = completed.params->Find("Duration");
  ASSERT_NE(duration, nullptr);
  ASSERT_TRUE(std::holds_alternative<double>(*duration));
  // Exact comparison works because widening a float to double loses nothing: both services must
  // get the same measured number.
  EXPECT_EQ(std::get<double>(*duration), static_cast<double>(*s[7].value));
  // Passing clears the counter, which is why the start of level 2 below adds no retry event.
  EXPECT_EQ(Analytics::Instance(*world)->RetryLevelCounter(), 0);

  gm.ProgressGame();  // the next level starts without a retry report
  EXPECT_EQ(social->events.back().name, "StartLevel");
  EXPECT_EQ(social->events.back().params, LevelText("2"));
}

TEST_F(AnalyticsTest, DurationIsGameTimeSoSlowMotionShortensIt) {
  GameManager& gm = Start();
  gm.ProgressGame();
  const double realStart = world->GetTime().realTime;
  world->GetTime().SetTimeScale(0.15f);
  // Two real seconds at scale 0.15 give 0.3 game seconds; with the full-speed second that makes
  // 1.3, against about 3 real seconds.
  Seconds(2.0f);
  world->GetTime().SetTimeScale(1.0f);
  Seconds(1.0f);
  gm.ProgressGame();
  const double realTaken = world->GetTime().realTime - realStart;
  ASSERT_TRUE(social->events.back().value);
  const float duration = *social->events.back().value;
  EXPECT_NEAR(duration, 1.3f, 0.05f);
  EXPECT_LT(duration, realTaken - 1.0);
}

TEST_F(AnalyticsTest, APassWithoutAStartReportsTheGameClockSinceStartUp) {
  Launch(dir.Path());
  Analytics* a = Analytics::Instance(*world);
  // Moves the clock off zero, so that a reported duration of 0 would not pass.
  Frames(30);
  a->SendPassLevel();
  ASSERT_TRUE(social->events.back().value);
  EXPECT_FLOAT_EQ(*social->events.back().value, static_cast<float>(world->GetTime().gameTime));
}

TEST_F(AnalyticsTest, WithoutTheSocialServiceOnlyTheAnalyticsServiceHearsLevelEvents) {
  engine::FileRemoteConfig remote(dir.Path() / "remote_config.json");
  UseRemoteConfig(remote);
  remote.LoadText(R"({"testName": "GroupB"})");

  // Makes initialisation fail at start-up, so the sender exists but the social service stays
  // uninitialised.
  social->initSucceeds = false;
  Launch(dir.Path());
  Analytics* a = Analytics::Instance(*world);
  Frames();
  ASSERT_FALSE(social->IsInitialized());
  a->SendStartLevel();
  a->SendFailLevel();
  a->SendStartLevel();
  a->SendPassLevel();
  a->SendTestName();
  EXPECT_TRUE(social->events.empty());
  // No Custom call appears although SendTestName ran: the test name reaches neither service until
  // social is initialised.
  EXPECT_EQ(AnalyticsCalls(), (std::vector{AnalyticsCall::LevelStarted, AnalyticsCall::LevelFailed,
                                           AnalyticsCall::LevelStarted, AnalyticsCall::LevelCompleted}));

  social->initSucceeds = true;
  a->OnApplicationPause(false);  // back in the foreground: initialisation is tried again
  ASSERT_TRUE(social->IsInitialized());
  // Drops the four level events so that the size and index checks below see only the second
  // SendTestName.
  analytics->events.clear();
  a->SendTestName();
  ASSERT_EQ(social->events.size(), 1u);
  EXPECT_EQ(social->events[0].name, "RemoteConfigTestName");
  EXPECT_EQ(social->events[0].params, EventParams().SetString("TestName", "GroupB"));
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0].call, AnalyticsCall::Custom);
  EXPECT_EQ(analytics->events[0].type, "RemoteConfigTestName");
  EXPECT_EQ(analytics->events[0].params, EventParams().SetString("TestName", "GroupB"));
  // The config is a local of this test, so the service table must let go of it before it is
  // destroyed.
  game.Services().Table().remoteConfig = nullptr;
}

TEST_F(AnalyticsTest, SocialStartUpInitialisesOnceAndActivatesOnEveryReturn) {
  // Holds each initialisation open until CompleteInit, so the test chooses when it ends and
  // whether it succeeds.
  social->deferInit = true;
  Launch(dir.Path());
  Analytics* a = Analytics::Instance(*world);
  EXPECT_EQ(world->Find("Analytics"), &a->Object());
  EXPECT_EQ(social->initCalls, 0) << "start-up runs before the first frame, not at creation";
  Frames();
  EXPECT_EQ(social->initCalls, 1);
  // A failed initialisation activates nothing and leaves the next return to the foreground to try
  // again.
  social->CompleteInit(false);
  EXPECT_EQ(social->activations, 0);
  a->OnApplicationPause(true);
  EXPECT_EQ(social->initCalls, 1) << "pausing does nothing";
  a->OnApplicationPause(false);
  EXPECT_EQ(social->initCalls, 2);
  social->CompleteInit(true);
  EXPECT_EQ(social->activations, 1);
  // Already initialised, so this return only activates: the init count stays at 2 and activations
  // go from 1 to 2.
  a->OnApplicationPause(false);
  EXPECT_EQ(social->initCalls, 2);
  EXPECT_EQ(social->activations, 2);

  // A relaunch whose sender goes away while an initialisation is under way.
  game.RestartServices();
  Launch(dir.Path());
  // Setting this after Launch is early enough, because initialisation waits for the first frame.
  social->deferInit = true;
  ASSERT_NE(Analytics::Instance(*world), nullptr);
  Frames();
  CloseWorld();
  social->CompleteInit(true);  // the handler finds no sender and does nothing
  EXPECT_EQ(social->activations, 0);
}

TEST_F(AnalyticsTest, ASecondSenderRemovesItselfAndTheFirstSurvivesSceneLoads) {
  Launch(dir.Path());
  world->RegisterScene("Game", [](engine::World& w) { w.CreateObject("Ground"); });
  Analytics* first = Analytics::Instance(*world);
  // Raises the retry counter to 1, a mark that shows later that the same sender kept its state
  // through the scene load.
  first->SendFailLevel();
  engine::GameObject* other = world->CreateObject("Other");
  other->AddComponent<Analytics>();
  // Lets the duplicate's removal take effect; the single init call checked at the end shows that
  // it never started up the social service.
  Frames();
  EXPECT_EQ(world->Find("Other"), nullptr);
  EXPECT_EQ(Analytics::Instance(*world), first);
  ASSERT_TRUE(world->LoadSceneNow("Game"));
  EXPECT_EQ(Analytics::Instance(*world), first);
  EXPECT_EQ(first->RetryLevelCounter(), 1);
  EXPECT_EQ(social->initCalls, 1);
}

TEST_F(AnalyticsTest, StageEventsNameLevelAndStage) {
  GameManager& gm = Start();
  Analytics* a = Analytics::Instance(*world);
  // The index counts from zero but is reported from one, so 0 gives "1-1". SendPassStage uses its
  // argument unchanged, so 4 gives "1-4" whatever the index.
  gm.CurrentLevel->CurrentStageIndex = 0;
  a->SendStartStage();
  a->SendPassStage(4);
  a->SendFailStage();
  EXPECT_EQ(SocialNames(), (std::vector<std::string>{"StartStage", "PassStage", "FailStage"}));
  EXPECT_EQ(social->events[0].params, EventParams().SetString("LevelStage", "1-1"));
  EXPECT_EQ(social->events[1].params, EventParams().SetString("LevelStage", "1-4"));
  EXPECT_EQ(social->events[2].params, EventParams().SetString("LevelStage", "1-1"));
  EXPECT_TRUE(analytics->events.empty());
}

TEST_F(AnalyticsTest, DiagnosticLinesOnlyWhenSwitchedOn) {
  Launch(dir.Path());
  Analytics* a = Analytics::Instance(*world);
  Frames();
  // Capturing begins after the start-up frames, so lines logged during launch cannot enter the
  // comparison.
  engine::LogCapture cap;
  a->SendStartLevel();
  EXPECT_TRUE(cap.Lines().empty());
  a->SetDebugEnabled(true);
  // This failure makes the next start a retry, which produces the extra RetryLevel line.
  a->SendFailLevel();
  a->SendStartLevel();
  a->SendPassStage(2);
  // The retry report goes out from inside the start report, before its line.
  EXPECT_EQ(cap.Infos(), (std::vector<std::string>{
                             "Analytics.SendFailLevel-level: 1", "Analytics.SendRetryLevel-RetryCount:1 Level: 1",
                             "Analytics.SendStartLevel-level: 1", "Analytics.SendPassStage-levelStage: 1-2"}));
}

}  // namespace
