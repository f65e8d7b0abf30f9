#pragma once
// Icons drawn from shapes (no image files), fitted into a square centred in the rectangle:
// "gear", "speaker", "speaker_off", "vibration", "vibration_off", "hand", "coin", "dollar",
// "close", "check", "play", "restart", "star", "warning", "arrow_right", "shield"; and into a
// 2:1 box: "toggle_on", "toggle_off" (a switch, knob right and green when on).
// Single-colour icons take the colour as given; "coin", "dollar" and the switches have their
// own colours, multiplied by the colour (white shows them as made).
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_geometry.h"

namespace engine {

class Canvas2D;

// False (and nothing drawn) for an unknown name.
bool DrawVectorIcon(Canvas2D& canvas, std::string_view name, const UiRect& rect, const glm::vec4& color);
[[nodiscard]] const std::vector<std::string_view>& VectorIconNames();

}  // namespace engine
