#pragma once
// The level-passed panel: "LEVEL n COMPLETED" and the pulsing next-level button.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Label;
class RectTransform;
}  // namespace engine

class LevelPassedPanel : public engine::Component {
 public:
  engine::Ref<engine::Label> LevelCompletedText;
  engine::Ref<engine::RectTransform> TapToNextLevelButton;

  void UpdatePanel();
  void AnimateTapToNextLevel();
};
PP_COMPONENT_TYPE(LevelPassedPanel);
