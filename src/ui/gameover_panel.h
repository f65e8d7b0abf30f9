#pragma once
// The game-over panel: the pulsing restart button.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class RectTransform;
}  // namespace engine

class GameoverPanel : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> TapToRestartButton;

  void UpdatePanel() { AnimateTapToRestart(); }
  void AnimateTapToRestart();
};
PP_COMPONENT_TYPE(GameoverPanel);
