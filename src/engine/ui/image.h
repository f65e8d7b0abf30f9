#pragma once
// A filled UI shape or sprite: backgrounds, icons, buttons, and the sliced fill bar (a rounded
// sprite drawn only up to FillAmount along FillDirection, its ends keeping their shape).
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  // "rect", "rounded", "circle", "icon:<name>" (e.g. "icon:gear") or a sprite name.
  std::string Sprite = "rect";
  float CornerRadius = 0.0f;  // canvas units, for "rounded"
  float FillAmount = 1.0f;    // 0..1; below 1 only that part is drawn
  ImageFillDirection FillDirection = ImageFillDirection::LeftToRight;

  void OnPopulateMesh(const UiDrawContext& ctx, UiDrawList& mesh) const override;

  // The part of `rect` that a fill of `amount` (clamped to 0..1) covers.
  [[nodiscard]] static UiRect FillRect(const UiRect& rect, float amount, ImageFillDirection direction);
};
PP_COMPONENT_TYPE(Image);

}  // namespace engine
