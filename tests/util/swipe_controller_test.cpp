/*
 * Feeds pointer events through a test world and checks the swipe state after each frame: down,
 * hold, up, sleeping. Distances are in inches, so pixels are divided by the screen density. The
 * state carries over between frames, so the order of the Frame calls within a test matters.
 */
#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/scene/world.h"
#include "util/swipe_controller.h"

namespace {

using engine::PointerEvent;
using Type = engine::PointerEvent::Type;

// Sets the density before the controller is created, so it is in place whenever the controller
// first reads it.
struct Rig {
  testutil::TestWorld world;
  Varnox::SwipeController* swipe;
  explicit Rig(float dpi) {
    world.GetInput().screen.dpi = dpi;
    swipe = world.CreateObject("swipe")->AddComponent<Varnox::SwipeController>();
  }
  // One call is one frame: events queued together are seen in the same step, and an empty list is
  // a frame without input.
  void Frame(std::initializer_list<PointerEvent> events) {
    for (const auto& e : events) world.GetInput().Queue(e);
    world.Step(1.0f / 60.0f);
  }
};

TEST(SwipeController, SmallMovesAddUpUntilTheyPassTheThreshold) {
  Rig r(400.0f);
  r.Frame({{Type::Down, {100, 100}}});
  EXPECT_TRUE(r.swipe->IsDown());
  EXPECT_FALSE(r.swipe->HasMagnitude()) << "the press step reports no movement";
  r.Frame({{Type::Move, {103, 100}}});  // 0.0075 inch: below the threshold
  EXPECT_TRUE(r.swipe->IsHold());
  EXPECT_FALSE(r.swipe->HasMagnitude());
  r.Frame({{Type::Move, {106, 100}}});
  // 6 / 400 = 0.015; the first 3 pixels were held back, not lost.
  EXPECT_NEAR(r.swipe->Vector().x, 0.015f, 1e-6f) << "the whole distance since the press";
  r.Frame({{Type::Move, {106, 300}}});  // up by 0.5 inch
  EXPECT_NEAR(r.swipe->VerticalInch(), 0.5f, 1e-6f);
  // A vertical swipe maps to z in the world, leaving y at zero.
  EXPECT_NEAR(r.swipe->WorldVector().z, 0.5f, 1e-6f);
  EXPECT_EQ(r.swipe->WorldVector().y, 0.0f);
  r.Frame({});
  EXPECT_TRUE(r.swipe->IsHold());
  EXPECT_FALSE(r.swipe->HasMagnitude()) << "holding still";
  r.Frame({{Type::Up, {106, 300}}});
  EXPECT_TRUE(r.swipe->IsUp());
  EXPECT_FALSE(r.swipe->IsHold());
  r.Frame({});
  EXPECT_TRUE(r.swipe->IsSleeping());
}

TEST(SwipeController, TapWithinOneFrameReportsDownOnly) {
  Rig r(400.0f);
  r.Frame({{Type::Down, {10, 10}}, {Type::Up, {10, 10}}});
  EXPECT_TRUE(r.swipe->IsDown());
  // When press and release share a frame, the press wins.
  EXPECT_FALSE(r.swipe->IsUp());
  r.Frame({});
  EXPECT_TRUE(r.swipe->IsSleeping()) << "no step reports the release of that tap";
}

TEST(SwipeController, ZeroDensityFallsBackInsteadOfDividingByZero) {
  Rig r(0.0f);
  r.Frame({{Type::Down, {0, 0}}});
  r.Frame({{Type::Move, {160, 0}}});
  EXPECT_NEAR(r.swipe->HorizontalInch(), 160.0f / Varnox::SwipeController::kFallbackDpi, 1e-6f);
}

TEST(SwipeController, PhysicsStepModeStepsInFixedSteps) {
  Rig r(400.0f);
  r.swipe->UpdateMode = Varnox::SwipeControllerUpdateMode::PhysicsStep;
  // A frame of 1/60 s doesn't fill a fixed step of 1 s, so the controller never gets to process
  // the press.
  r.world.GetTime().fixedDeltaTime = 1.0f;  // no physics step in a 1/60 s frame
  r.Frame({{Type::Down, {0, 0}}});
  EXPECT_FALSE(r.swipe->IsDown());
}

}  // namespace
