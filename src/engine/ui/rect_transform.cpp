/*
 * Computes where a UI element lies on the screen by recursing up the hierarchy. ContentFrameOf()
 * and ParentContentFrame() call each other until they meet a root canvas or run out of parents,
 * and FrameIn() then places each RectTransform inside the frame above it on the way back. No
 * result is stored, so each query repeats the walk.
 */
#include "engine/ui/rect_transform.h"

#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

// The whole screen at one pixel per unit, pivot in the middle (like a canvas of scale 1).
UiFrame ScreenFrame(const GameObject& obj) {
  const ScreenInfo& s = obj.GetWorld().GetInput().screen;
  const glm::vec2 size(static_cast<float>(s.width), static_cast<float>(s.height));
  return {size * 0.5f, glm::vec2(1.0f), {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}};
}

UiFrame ParentContentFrame(const GameObject& obj) {
  const Transform* parent = obj.GetTransform().Parent();
  return parent ? RectTransform::ContentFrameOf(parent->Object()) : ScreenFrame(obj);
}

}  // namespace

// In a parent rect (-540, -960, 1080, 1920), anchors (0, 0) to (1, 0), SizeDelta (-40, 100), Pivot
// (0.5, 0) and AnchoredPosition (0, 20) give size (1040, 100), a pivot at (0, -940) and rect
// (-520, 0, 1040, 100).
UiFrame RectTransform::FrameIn(const UiFrame& parent, const glm::vec2& scale) const {
  const glm::vec2 pmin = parent.rect.Min();
  const glm::vec2 psize = parent.rect.Size();
  const glm::vec2 amin = pmin + AnchorMin * psize;
  const glm::vec2 amax = pmin + AnchorMax * psize;
  const glm::vec2 size = (amax - amin) + SizeDelta;
  const glm::vec2 pivotInParent = amin + (amax - amin) * Pivot + AnchoredPosition;
  UiFrame f;
  f.origin = parent.ToScreen(pivotInParent);
  // Scales multiply down the tree, while the rect stays in unscaled units.
  f.scale = parent.scale * scale;
  f.rect = {-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y};
  return f;
}

UiFrame RectTransform::ContentFrameOf(const GameObject& obj) {
  // Tested before RectTransform, so a root canvas that has one is not laid out against a parent. A
  // nested canvas fails IsRoot() and is placed like other elements.
  if (const Canvas* canvas = obj.GetComponent<Canvas>(); canvas && canvas->IsRoot()) {
    UiFrame f;
    // A world-space canvas with no camera to project through collapses to nothing.
    if (!canvas->RootFrame(f)) f = {glm::vec2(0.0f), glm::vec2(0.0f), {}};
    return f;
  }
  if (const auto* rt = obj.GetComponent<RectTransform>())
    return rt->FrameIn(ParentContentFrame(obj), glm::vec2(obj.GetTransform().LocalScale()));
  // A plain grouping object's own LocalScale is not applied here.
  return ParentContentFrame(obj);
}

UiFrame RectTransform::Frame() const { return ContentFrameOf(Object()); }

Canvas* RectTransform::RootCanvas() const {
  Canvas* found = nullptr;
  // The walk goes on to the top and overwrites earlier finds, so the outermost canvas wins over
  // nested ones.
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (Canvas* c = t->Object().GetComponent<Canvas>()) found = c;
  return found;
}

PP_COMPONENT_TYPE(RectTransform) {
  t.Field("AnchorMin", &RectTransform::AnchorMin);
  t.Field("AnchorMax", &RectTransform::AnchorMax);
  t.Field("Pivot", &RectTransform::Pivot);
  t.Field("AnchoredPosition", &RectTransform::AnchoredPosition);
  t.Field("SizeDelta", &RectTransform::SizeDelta);
}

}  // namespace engine
