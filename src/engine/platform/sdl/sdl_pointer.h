#pragma once
// Turns SDL mouse and finger events into the engine's single pointer (button 0) in drawable
// pixels with the origin at the bottom-left, y up (SDL's y grows downwards).
//
// The mouse acts as a touch: the left button is the finger. The first finger that goes down
// becomes the pointer until it lifts; other fingers are ignored (but counted, for gestures).
// SDL's synthetic mouse events made from touches (which == SDL_TOUCH_MOUSEID) and synthetic
// touches made from the mouse (touchId == SDL_MOUSE_TOUCHID) are dropped, so one tap never
// arrives twice.
#include <cstdint>
#include <set>

#include <glm/glm.hpp>

#include "engine/input/input.h"

union SDL_Event;

namespace engine {

struct ViewGeometry {
  glm::ivec2 window{540, 960};    // window size in SDL's window coordinates (mouse events)
  glm::ivec2 drawable{540, 960};  // framebuffer size in pixels (what the pointer reports)
};

class SdlPointer {
 public:
  // When false, finger events do not move the pointer (the mouse still does).
  bool touchesAsPointer = true;

  // True when `e` produced a pointer event in `out`.
  bool Translate(const SDL_Event& e, const ViewGeometry& view, PointerEvent& out);
  // Releases a held pointer (the window lost focus): true with the Up event in `out`.
  bool Release(PointerEvent& out);

  [[nodiscard]] bool Down() const { return m_Down; }
  [[nodiscard]] int FingersDown() const { return static_cast<int>(m_Fingers.size()); }

 private:
  enum class Source { None, Mouse, Finger };
  Source m_Source = Source::None;
  bool m_Down = false;
  int64_t m_Finger = 0;
  glm::vec2 m_Last{0.0f};
  std::set<int64_t> m_Fingers;
};

}  // namespace engine
