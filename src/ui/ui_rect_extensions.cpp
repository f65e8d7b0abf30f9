/*
 * Finds the anchored position that brings one rectangle onto another by going through screen
 * space.
 */
#include "ui/ui_rect_extensions.h"

#include "engine/ui/rect_transform.h"

namespace {
glm::vec2 PivotOffset(const engine::RectTransform& r) {
  // With width 100, pivot 0.5 and a local x of -50 the offset is 0.
  const engine::UiRect local = r.Rect();
  return {local.Size().x * r.Pivot.x + local.x, local.Size().y * r.Pivot.y + local.y};
}
}  // namespace

glm::vec2 UIRectExtensions::SwitchToUIRect(const engine::RectTransform& from, const engine::RectTransform& to) {
  const glm::vec2 screenPoint = glm::vec2(from.LocalToScreenPoint({0.0f, 0.0f})) + PivotOffset(from);
  const glm::vec2 localPoint = to.ScreenToLocalPoint(screenPoint);
  return to.AnchoredPosition + localPoint - PivotOffset(to);
}
