#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"
#include "ui/tween_helper.h"

namespace {

TEST(TweenHelper, TimeScaleTweenReachesItsEndAndTakesAnEase) {
  engine::World w;
  bool done = false;
  // Unscaled, or the tween would slow itself down as it lowers the scale.
  TweenHelper::DOTimeScale(0.25f, 0.5f).SetEase(engine::Ease::Linear).SetUpdate(true).OnComplete([&] { done = true; });
  w.Step(0.25f);
  EXPECT_NEAR(engine::Time::TimeScale(), 0.625f, 1e-4f) << "halfway, linearly";
  w.Step(0.25f);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.25f);
}

}  // namespace
