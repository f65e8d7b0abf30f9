// Tween shortcuts of UI elements: anchored position, opacity and font size.
#include <gtest/gtest.h>

#include "engine/tween/tween_engine.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_test_world.h"
#include "engine/ui/ui_tweens.h"

namespace {

using uitest::UiWorld;

void StepFor(UiWorld& ui, float seconds, float dt = 0.05f) {
  for (float t = 0; t < seconds - 1e-4f; t += dt) ui.Step(dt);
}

TEST(UiTweens, AnchoredXSwingsBackAndForth) {
  // The hold-and-drag hand: from -305 to 400 in 1.5 s, linear, forever back and forth.
  UiWorld ui(1080, 1920);
  engine::RectTransform* hand = ui.Rect("Hand", {});
  hand->AnchoredPosition = {-305, -96.5f};
  engine::DOAnchorPosX(*hand, 400, 1.5f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
  StepFor(ui, 0.75f);
  EXPECT_NEAR(hand->AnchoredPosition.x, 47.5f, 1e-2f);
  EXPECT_FLOAT_EQ(hand->AnchoredPosition.y, -96.5f) << "only x moves";
  StepFor(ui, 0.75f);
  EXPECT_NEAR(hand->AnchoredPosition.x, 400, 1e-2f);
  StepFor(ui, 1.5f);
  EXPECT_NEAR(hand->AnchoredPosition.x, -305, 1e-2f);
  EXPECT_TRUE(ui.world.Tweens().IsTweening(hand));
}

TEST(UiTweens, AnchoredPositionSnapsToWholeUnitsWhenAsked) {
  UiWorld ui(1080, 1920);
  engine::RectTransform* sign = ui.Rect("Sign", {});
  engine::DOAnchorPos(*sign, {100, -33}, 1.0f, true).SetEase(engine::Ease::Linear);
  ui.Step(0.333f);
  EXPECT_EQ(sign->AnchoredPosition, glm::vec2(33, -11));
  StepFor(ui, 1.0f);
  EXPECT_EQ(sign->AnchoredPosition, glm::vec2(100, -33));
}

TEST(UiTweens, FontSizeAndOpacityFollowTheirTweensAndDieWithTheElement) {
  UiWorld ui(1080, 1920);
  engine::RectTransform* rt = ui.Rect("Hint", {});
  auto* label = rt->Object().AddComponent<engine::Label>();
  label->Text = "TAP TO START";
  label->FontSize = 86;
  auto* warning = ui.Rect("Warning", {})->Object().AddComponent<engine::Image>();
  warning->Opacity = 0;

  engine::DOFontSize(*label, 100, 0.9f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
  engine::DOFade(*warning, 1, 0.5f).SetEase(engine::Ease::Linear);
  StepFor(ui, 0.45f);
  EXPECT_NEAR(label->FontSize, 93, 1e-2f);
  EXPECT_NEAR(warning->Opacity, 0.9f, 1e-3f);
  EXPECT_NEAR(ui.Ui().CollectDrawList()[0].fontPixelSize, 93, 1e-2f) << "the next draw list shows it";

  // Stopping the label's tweens where they stand (by the element) leaves the fade running.
  EXPECT_EQ(ui.world.Tweens().Kill(label), 1);
  const float stoppedAt = label->FontSize;
  StepFor(ui, 0.1f);
  EXPECT_EQ(label->FontSize, stoppedAt);
  EXPECT_FLOAT_EQ(warning->Opacity, 1.0f);

  // A running tween on a destroyed element is killed with it (nothing writes to freed memory).
  engine::DOFade(*warning, 0, 5.0f);
  ui.world.Destroy(&warning->Object());
  StepFor(ui, 0.2f);
  EXPECT_EQ(ui.world.Tweens().ActiveCount(), 0u);
}

}  // namespace
