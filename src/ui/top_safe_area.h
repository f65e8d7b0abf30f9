#pragma once
// Keeps a top-anchored HUD element clear of a tall phone's status bar and notch: on a screen at
// least twice as tall as wide (GuiManager::isTallScreen) the element comes down by TallInset
// canvas units, on one taller still (GuiManager::isPhoneX) by NotchInset. Goes next to the
// element's RectTransform; follows the screen when it changes shape.
#include "engine/scene/component.h"

class TopSafeArea : public engine::Component {
 public:
  float TallInset = 60.0f;   // canvas units
  float NotchInset = 110.0f;

  // The inset for the current screen, canvas units.
  [[nodiscard]] float Inset() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Apply();
  float m_AuthoredY = 0.0f;  // the element's anchored y as authored for a 9:16 screen
};
PP_COMPONENT_TYPE(TopSafeArea);
