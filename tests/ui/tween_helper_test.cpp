#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"
#include "ui/tween_helper.h"

namespace {

TEST(TweenHelper, TimeScaleTweenReachesItsEndAndTakesAnEase) {
  testutil::TestWorld w;
  bool done = false;
  // Unscaled, or the tween would slow itself down as it lowers the scale.
  TweenHelper::DOTimeScale(w, 0.25f, 0.5f).SetEase(engine::Ease::Linear).SetUpdate(true).OnComplete([&] { done = true; });
  w.Step(0.25f);
  EXPECT_NEAR(w.GetTime().TimeScale(), 0.625f, 1e-4f) << "halfway, linearly";
  w.Step(0.25f);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(w.GetTime().TimeScale(), 0.25f);
}

}  // namespace
