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

  // Room for the longest text in the label's own storage, so that no pass takes memory for it.
  // The panel starts hidden (its components are created when first shown, in the frame that
  // passes a level): the GUI manager calls it at load.
  void ReserveText();
  void UpdatePanel();
  void AnimateTapToNextLevel();

 private:
  static constexpr size_t kTextRoom = 32;  // bytes: "LEVEL -2147483648 COMPLETED" fits
};
PP_COMPONENT_TYPE(LevelPassedPanel);
