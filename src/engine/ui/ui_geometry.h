#pragma once
// Plain 2D geometry of the UI: rectangles and the frame that maps a rectangle's local space to
// screen pixels. Screen pixels have their origin at the bottom-left corner, y up (as pointer
// input). Local units are canvas units: reference pixels before the canvas scale factor.
#include <glm/glm.hpp>

#include <algorithm>

namespace engine {

// An axis-aligned rectangle: minimum corner and size. Width or height may be negative for a
// rectangle whose anchors and size delta cross over; Normalized() gives the covered area.
struct UiRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  [[nodiscard]] glm::vec2 Min() const { return {x, y}; }
  [[nodiscard]] glm::vec2 Max() const { return {x + width, y + height}; }
  [[nodiscard]] glm::vec2 Size() const { return {width, height}; }
  [[nodiscard]] glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  [[nodiscard]] UiRect Normalized() const {
    const glm::vec2 lo = glm::min(Min(), Max());
    const glm::vec2 hi = glm::max(Min(), Max());
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  // Edges count as inside, so two rectangles that touch both claim the shared edge; the
  // caller's order (top-most first) settles it.
  [[nodiscard]] bool Contains(const glm::vec2& p) const {
    const UiRect n = Normalized();
    return p.x >= n.x && p.y >= n.y && p.x <= n.x + n.width && p.y <= n.y + n.height;
  }
  [[nodiscard]] static UiRect FromMinMax(const glm::vec2& lo, const glm::vec2& hi) {
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Where a rectangle sits on the screen: its pivot's screen position, how many pixels one of
// its local units spans on each axis (canvas scale times every local scale on the way down),
// and its local rectangle (which starts at minus pivot times size).
struct UiFrame {
  glm::vec2 origin{0.0f};  // screen pixels of the pivot
  glm::vec2 scale{1.0f};   // pixels per local unit
  UiRect rect;             // local units

  [[nodiscard]] glm::vec2 ToScreen(const glm::vec2& local) const { return origin + scale * local; }
  // A zero scale (an element shrunk to nothing) maps every screen point to the pivot.
  [[nodiscard]] glm::vec2 FromScreen(const glm::vec2& screen) const {
    const glm::vec2 d = screen - origin;
    return {scale.x != 0.0f ? d.x / scale.x : 0.0f, scale.y != 0.0f ? d.y / scale.y : 0.0f};
  }
  [[nodiscard]] UiRect ScreenRect() const {
    return UiRect::FromMinMax(ToScreen(rect.Min()), ToScreen(rect.Max())).Normalized();
  }
};

}  // namespace engine
