#pragma once
// Base class of every drawable UI element (images, labels, invisible hit areas). A Graphic on
// an object with a RectTransform takes part in tap hit-testing over its whole rectangle when
// RaycastTarget is set, whatever it draws: an element that draws nothing, or draws with
// alpha 0, still catches taps. A tap goes to the top-most hit element (later in hierarchy
// order, on a later canvas) and then to the nearest Button on it or above it.
#include <glm/glm.hpp>

#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/ui_draw_item.h"

namespace engine {

// What an element needs to produce its draw items.
struct UiDrawContext {
  UiFrame frame;      // the element's placement (pixels per unit, pivot position)
  UiRect screenRect;  // its area in pixels
  float depth = 0.0f;
};

class Graphic : public Component {
 public:
  glm::vec4 Color{1.0f};
  float Opacity = 1.0f;  // multiplies Color.a; what opacity tweens animate
  bool RaycastTarget = true;

  // Fills `mesh` (this element's own buffer, empty on entry) with what it draws. The base
  // class draws nothing, which makes a bare Graphic an invisible hit area.
  virtual void OnPopulateMesh(const UiDrawContext& ctx, UiDrawList& mesh) const {}

  // Color.a * Opacity, clamped to [0, 1].
  [[nodiscard]] float EffectiveAlpha() const;
  // Color with EffectiveAlpha as alpha.
  [[nodiscard]] glm::vec4 FinalColor() const;
};
PP_COMPONENT_TYPE(Graphic);

}  // namespace engine
