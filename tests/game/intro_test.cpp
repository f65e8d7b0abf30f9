/*
 * Runs the boot scene frame by frame and checks that the analytics object exists before the game
 * scene is built and outlives the change of scene.
 */
#include "game/intro.h"

#include <gtest/gtest.h>

#include "analytics/analytics.h"
#include "game/game_flow_fixture.h"
#include "test_paths.h"

namespace {

using IntroTest = gameflow::GameFlowTest;

TEST_F(IntroTest, BootCreatesTheSenderThenLoadsTheGameSceneOneSecondLater) {
  Launch(testutil::AssetsDir());
  bool senderExisted = false;
  uint64_t builtAtFrame = 0;
  // The builder runs during the scene change, so it sees what exists at that very moment.
  world->RegisterScene("Game", [&](engine::World& w) {
    senderExisted = w.Find("Analytics") != nullptr;
    builtAtFrame = w.GetTime().FrameCount();
    w.CreateObject("Ground");
  });
  ASSERT_TRUE(world->LoadSceneNow("Boot"));
  ASSERT_NE(world->FindObjectOfType<Intro>(), nullptr);
  Frames();
  ASSERT_NE(world->Find("Analytics"), nullptr) << "the sender exists from the boot scene's first frame";
  EXPECT_EQ(social->initCalls, 1);
  // One frame has run already: after 58 the boot scene is still active, after 62 the game scene
  // is.
  Frames(57);
  EXPECT_EQ(world->ActiveSceneName(), "Boot");
  Frames(4);
  EXPECT_EQ(world->ActiveSceneName(), "Game");
  EXPECT_TRUE(senderExisted);
  EXPECT_GE(builtAtFrame, 60u);
  EXPECT_LE(builtAtFrame, 61u);
  EXPECT_EQ(world->FindObjectOfType<Intro>(), nullptr) << "the boot scene is gone";
  EXPECT_NE(world->Find("Analytics"), nullptr) << "the sender survives the scene change";
}

}  // namespace
