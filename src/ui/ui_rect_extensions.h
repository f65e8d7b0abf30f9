#pragma once
// Where one UI rectangle sits over another, possibly under a different parent.
#include <glm/glm.hpp>

namespace engine {
class RectTransform;
}

struct UIRectExtensions {
  // The anchored position for `to` that puts its pivot on the screen position of `from`'s pivot
  // (for rectangles whose local rect starts at minus pivot times size).
  static glm::vec2 SwitchToUIRect(const engine::RectTransform& from, const engine::RectTransform& to);
};
