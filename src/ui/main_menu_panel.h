#pragma once
// The main menu: the coin balance and the start prompt, a pulsing "tap to start" or a hand that
// sweeps to show the drag.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Label;
class RectTransform;
}  // namespace engine

enum class MainMenuType { TapToStart = 0, HoldMove = 1 };

class MainMenuPanel : public engine::Component {
 public:
  ::MainMenuType MainMenuType = ::MainMenuType::TapToStart;
  engine::Ref<engine::Label> TapToStartText;
  engine::Ref<engine::RectTransform> HoldMoveHand;
  engine::Ref<engine::Label> MoneyText;
  engine::Ref<engine::GameObject> HoldMoveContainer;

  void AnimateStart();
  void AnimateTapToStart();
  void AnimateHoldMove();
  void OnStart() override;
};
PP_COMPONENT_TYPE(MainMenuPanel);
