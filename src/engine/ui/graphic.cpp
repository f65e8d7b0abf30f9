/*
 * Works out the faded colour that drawable elements share, and registers their common fields.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/serial/type_registry.h"

namespace engine {

float Graphic::EffectiveAlpha() const {
  const float a = Color.a * Opacity;
  // clamp would let NaN through, so a non-finite product becomes fully transparent instead.
  return std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 0.0f;
}

glm::vec4 Graphic::FinalColor() const { return {Color.r, Color.g, Color.b, EffectiveAlpha()}; }

PP_COMPONENT_TYPE(Graphic) {
  t.Field("Color", &Graphic::Color);
  t.Field("Opacity", &Graphic::Opacity);
  t.Field("RaycastTarget", &Graphic::RaycastTarget);
}

}  // namespace engine
