#pragma once
// The rectangle of a UI element, laid out against its parent's rectangle.
//
// All values are canvas units (reference pixels) in the parent's local space:
//   anchor points   = parent rect min + AnchorMin/AnchorMax * parent size
//   size            = (anchor max point - anchor min point) + SizeDelta
//   pivot position  = lerp(anchor min point, anchor max point, Pivot) + AnchoredPosition
//   local rect      = (-Pivot * size, size): the local space has its origin on the pivot
// The object's Transform LocalScale (x, y) scales the element and its children around the
// pivot (tween it with DOScale); the Transform's position and rotation are not used: UI
// elements do not rotate.
//
// The parent rectangle is the nearest ancestor with a RectTransform, or the root Canvas
// (a screen-space canvas covers the screen). An element with no canvas above it lays out
// against the whole screen at one pixel per unit.
//
// Layout is computed on demand from the current values, so a query right after a change (or
// in the middle of a tween) sees the new placement.
#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
 public:
  glm::vec2 AnchorMin{0.5f, 0.5f};
  glm::vec2 AnchorMax{0.5f, 0.5f};
  glm::vec2 Pivot{0.5f, 0.5f};
  glm::vec2 AnchoredPosition{0.0f, 0.0f};
  glm::vec2 SizeDelta{100.0f, 100.0f};

  // Local rectangle: minimum corner at -Pivot * size, in canvas units.
  [[nodiscard]] UiRect Rect() const { return Frame().rect; }
  // Size in canvas units (before local scale).
  [[nodiscard]] glm::vec2 Size() const { return Frame().rect.Size(); }
  // Screen pixels of the pivot (z = 0): the element's world position on a screen overlay.
  [[nodiscard]] glm::vec3 WorldPosition() const { return glm::vec3(Frame().origin, 0.0f); }
  // The element's area in screen pixels.
  [[nodiscard]] UiRect ScreenRect() const { return Frame().ScreenRect(); }
  // Screen pixels <-> this element's local space (origin on the pivot), without a camera.
  [[nodiscard]] glm::vec2 ScreenToLocalPoint(const glm::vec2& screen) const { return Frame().FromScreen(screen); }
  [[nodiscard]] glm::vec2 LocalToScreenPoint(const glm::vec2& local) const { return Frame().ToScreen(local); }
  [[nodiscard]] bool ContainsScreenPoint(const glm::vec2& screen) const { return ScreenRect().Contains(screen); }

  // Full placement of this element on the screen.
  [[nodiscard]] UiFrame Frame() const;
  // Placement of an element with these fields inside a parent frame; `scale` is the element's
  // Transform LocalScale (x, y). Used by Frame() and by the UI system's tree walk.
  [[nodiscard]] UiFrame FrameIn(const UiFrame& parent, const glm::vec2& scale) const;
  // The root canvas above (or on) this element; null if none.
  [[nodiscard]] Canvas* RootCanvas() const;
  // The frame an object's children lay out in: its own frame when it is a root Canvas or has a
  // RectTransform, else its parent's (plain grouping objects pass the frame through).
  [[nodiscard]] static UiFrame ContentFrameOf(const GameObject& obj);
};
PP_COMPONENT_TYPE(RectTransform);

}  // namespace engine
