/*
 * Turns the screen size, or a camera projection, into the frame a UI tree is laid out in.
 * RootFrame() is where the two paths split: overlay canvases take their scale from
 * CanvasScaleFactor() and centre on the screen, while world-space ones project their object's
 * position through ViewCamera(). Frames and sizes are not cached, so they follow the current
 * screen, camera and fields. OnEnable and OnDisable add the canvas to its world's UiSystem and
 * take it out again.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

float CanvasScaleFactor(glm::vec2 ref, glm::vec2 screen, CanvasScaleMode mode, float match) {
  if (mode == CanvasScaleMode::ConstantPixelSize) return 1.0f;
  // Written as a negated test so that NaN sizes are caught too; a zero would break the divisions
  // and logarithms below.
  if (!(ref.x > 0.0f && ref.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f)) return 1.0f;
  const float rx = screen.x / ref.x;
  const float ry = screen.y / ref.y;
  if (mode == CanvasScaleMode::Expand) return std::min(rx, ry);
  // Blending the logarithms keeps the blend symmetric: halfway between a 2x and a 0.5x ratio is 1x.
  const float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
  // With m = 0.5, ratios of 1 and 4 give exp2(0 * 0.5 + 2 * 0.5) = 2, where a plain average would
  // give 2.5.
  return std::exp2(std::log2(rx) * (1.0f - m) + std::log2(ry) * m);
}

uint64_t Canvas::NextSerial() {
  static uint64_t next = 0;
  return ++next;
}

void Canvas::OnEnable() { UiSystem::Ensure(GetWorld()).AddCanvas(this); }

// Looks the system up without Ensure(), and does nothing when the world has none.
void Canvas::OnDisable() {
  if (UiSystem* s = GetWorld().GetSubsystem<UiSystem>()) s->RemoveCanvas(this);
}

const ScreenInfo& Canvas::Screen() const { return GetWorld().GetInput().screen; }

float Canvas::ScaleFactor() const {
  const ScreenInfo& s = Screen();
  return CanvasScaleFactor(ReferenceResolution, {static_cast<float>(s.width), static_cast<float>(s.height)}, ScaleMode,
                           Match);
}

glm::vec2 Canvas::Size() const {
  const ScreenInfo& s = Screen();
  return glm::vec2(static_cast<float>(s.width), static_cast<float>(s.height)) / ScaleFactor();
}

// The walk starts at the parent, since this object's own Canvas would otherwise make the answer
// false.
bool Canvas::IsRoot() const {
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (t->Object().GetComponent<Canvas>()) return false;
  return true;
}

Camera* Canvas::ViewCamera() const {
  if (Camera* c = WorldCamera.Get()) return c;
  return Camera::MainCamera(GetWorld());
}

float Canvas::Depth() const {
  if (RenderMode != CanvasRenderMode::WorldSpace) return 0.0f;
  const Camera* cam = ViewCamera();
  if (!cam) return 0.0f;
  const ScreenInfo& s = Screen();
  return cam->WorldToScreenPoint(GetTransform().Position(), s.width, s.height).z;
}

// Leaves `out` untouched when it returns false. A 540x960 overlay at factor 0.5 gets origin (270,
// 480), scale 0.5 and rect (-540, -960, 1080, 1920).
bool Canvas::RootFrame(UiFrame& out) const {
  const ScreenInfo& s = Screen();
  const glm::vec2 screen(static_cast<float>(s.width), static_cast<float>(s.height));
  if (RenderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    const float k = ScaleFactor();
    const glm::vec2 size = screen / k;
    out.origin = screen * 0.5f;
    out.scale = glm::vec2(k);
    out.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    return true;
  }
  const Camera* cam = ViewCamera();
  if (!cam || s.height <= 0 || s.width <= 0) return false;
  const glm::vec3 p = cam->WorldToScreenPoint(GetTransform().Position(), s.width, s.height);
  // Also refuses a NaN depth; with a positive Near it keeps zero out of the division below.
  if (!(p.z > cam->Near)) return false;
  // Pixels per world unit at this depth; the canvas faces the camera (a billboard).
  const float ppu = screen.y / (2.0f * p.z * std::tan(glm::radians(cam->FieldOfView) * 0.5f));
  const glm::vec3 lossy = GetTransform().LossyScale();
  glm::vec2 size{100.0f, 100.0f};
  glm::vec2 pivot{0.5f, 0.5f};
  if (const auto* rt = Object().GetComponent<RectTransform>()) {
    size = rt->SizeDelta;
    pivot = rt->Pivot;
  }
  out.origin = glm::vec2(p);
  // At depth 10, with a 60 degree field of view and a screen 1000 pixels high, ppu is about 86.6,
  // so a transform scale of 0.01 gives about 0.87 pixels per canvas unit.
  out.scale = glm::vec2(lossy) * ppu;
  out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return true;
}

PP_COMPONENT_TYPE(Canvas) {
  t.Field("RenderMode", &Canvas::RenderMode);
  t.Field("ReferenceResolution", &Canvas::ReferenceResolution);
  t.Field("ScaleMode", &Canvas::ScaleMode);
  t.Field("Match", &Canvas::Match);
  t.Field("SortOrder", &Canvas::SortOrder);
  t.Field("WorldCamera", &Canvas::WorldCamera);
  // Returns the first broken rule, or an empty string when all pass. The enums are compared as
  // ints because a field can hold a number that names no enumerator.
  t.Check([](const Canvas& c) -> std::string {
    const int mode = static_cast<int>(c.RenderMode);
    const int scale = static_cast<int>(c.ScaleMode);
    if (mode < 0 || mode > 1) return "RenderMode: expected 0 (screen overlay) or 1 (world space), found " + std::to_string(mode);
    if (scale < 0 || scale > 2) return "ScaleMode: expected 0, 1 or 2, found " + std::to_string(scale);
    if (!(c.ReferenceResolution.x > 0.0f && c.ReferenceResolution.y > 0.0f) || !std::isfinite(c.ReferenceResolution.x) ||
        !std::isfinite(c.ReferenceResolution.y))
      return "ReferenceResolution: expected a positive width and height";
    if (!(c.Match >= 0.0f && c.Match <= 1.0f)) return "Match: expected a value from 0 (width) to 1 (height)";
    return "";
  });
}

}  // namespace engine
