// What the app does when the platform reports that it left or came back to the foreground.
#include "app_lifecycle.h"

#include <gtest/gtest.h>

#include "analytics/analytics.h"
#include "game/game_flow_fixture.h"

namespace {

class AppLifecycleTest : public gameflow::GameFlowTest {};

TEST_F(AppLifecycleTest, BackgroundFlushesTheSaveAndTheReturnRestartsTheSocialService) {
  social->deferInit = true;
  Launch(dir.Path());
  ASSERT_NE(Varnox::Analytics::Instance(*world), nullptr);
  Frames();
  ASSERT_EQ(social->initCalls, 1);
  social->CompleteInit(false);  // the first start-up failed

  Registry::SetCoinCount(40);
  EnterBackground(*world, prefs);
  EXPECT_FALSE(prefs.HasUnsavedChanges()) << "the app may be killed in the background";
  EXPECT_EQ(social->initCalls, 1) << "leaving starts nothing";

  EnterForeground(*world);
  EXPECT_EQ(social->initCalls, 2) << "the return tries the start-up again";
  social->CompleteInit(true);
  EXPECT_EQ(social->activations, 1);
  EnterForeground(*world);
  EXPECT_EQ(social->initCalls, 2);
  EXPECT_EQ(social->activations, 2) << "a started service is re-activated";
}

}  // namespace
