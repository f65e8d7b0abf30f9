/*
 * Fills in the coin balance at start and runs one of two endless start prompts. AnimateStart picks
 * the prompt from MainMenuType, switches the other one's object off and calls the matching
 * animation, which stops its old tween, resets the starting value and loops again.
 */
#include "ui/main_menu_panel.h"

#include "engine/core/composite_format.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "shared/registry.h"
#include "ui/tween_helper.h"

void MainMenuPanel::OnStart() {
  if (engine::Label* money = MoneyText.Get()) money->Text = engine::CompositeFormat("{0}", Registry::CoinCount());
}

void MainMenuPanel::AnimateStart() {
  // The leading :: reaches the enum, because the member of the same name hides it here.
  const bool tap = MainMenuType == ::MainMenuType::TapToStart;
  if (engine::Label* text = TapToStartText.Get()) text->Object().SetActive(tap);
  if (engine::GameObject* hold = HoldMoveContainer.Get()) hold->SetActive(!tap);
  if (tap) {
    AnimateTapToStart();
  } else {
    AnimateHoldMove();
  }
}

void MainMenuPanel::AnimateTapToStart() {
  engine::Label* text = TapToStartText.Get();
  if (!text) return;
  GetWorld().Tweens().Kill(text);
  // Reset after the kill so the pulse runs between 86 and 100 on each call, not from wherever the
  // last one stopped.
  text->FontSize = 86.0f;
  TweenHelper::DoFontSize(*text, 100.0f, 0.9f).SetLoops(-1, engine::LoopType::Yoyo);
}

void MainMenuPanel::AnimateHoldMove() {
  engine::RectTransform* hand = HoldMoveHand.Get();
  if (!hand) return;
  GetWorld().Tweens().Kill(hand);
  hand->AnchoredPosition = {-305.0f, -96.5f};
  engine::DOAnchorPosX(*hand, 400.0f, 1.5f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
}

PP_COMPONENT_TYPE(MainMenuPanel) {
  t.Field("MainMenuType", &MainMenuPanel::MainMenuType);
  t.Field("TapToStartText", &MainMenuPanel::TapToStartText);
  t.Field("HoldMoveHand", &MainMenuPanel::HoldMoveHand);
  t.Field("MoneyText", &MainMenuPanel::MoneyText);
  t.Field("HoldMoveContainer", &MainMenuPanel::HoldMoveContainer);
}
