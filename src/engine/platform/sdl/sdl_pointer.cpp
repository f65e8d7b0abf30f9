/*
 * Merges mouse and touches into one pointer, placed in drawable pixels with y up. Translate turns
 * an SDL event into at most one pointer event and returns false when there is none. m_Source
 * remembers which kind of device holds the press, and the other is ignored until it ends. Release
 * lifts a held press without an SDL event.
 */
#include "engine/platform/sdl/sdl_pointer.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {
namespace {

// Window coordinates (y down) to drawable pixels (y up), at pixel centres.
glm::vec2 FromWindow(int x, int y, const ViewGeometry& v) {
  // A window of 540x960 drawn at 1080x1920 has scale 2, so window point (10, 0) lands on (21,
  // 1919). The lower bound of 1 avoids dividing by a zero size.
  const glm::vec2 scale = glm::vec2(v.drawable) / glm::max(glm::vec2(v.window), glm::vec2(1.0f));
  return {(static_cast<float>(x) + 0.5f) * scale.x, static_cast<float>(v.drawable.y) - (static_cast<float>(y) + 0.5f) * scale.y};
}

// Normalised touch coordinates (0..1, y down) to drawable pixels (y up).
glm::vec2 FromTouch(float x, float y, const ViewGeometry& v) {
  const glm::vec2 size(v.drawable);
  return {std::clamp(x, 0.0f, 1.0f) * size.x, (1.0f - std::clamp(y, 0.0f, 1.0f)) * size.y};
}

}  // namespace

bool SdlPointer::Translate(const SDL_Event& e, const ViewGeometry& view, PointerEvent& out) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (m_Source == Source::Finger) return false;  // a finger holds the pointer
      // Drops a second press without a release between, and a release whose press was never taken.
      if (down == m_Down) return false;
      m_Down = down;
      m_Source = down ? Source::Mouse : Source::None;
      m_Last = FromWindow(e.button.x, e.button.y, view);
      out = {down ? PointerEvent::Type::Down : PointerEvent::Type::Up, m_Last};
      return true;
    }
    case SDL_MOUSEMOTION:
      // Mouse moves pass with no button held too, so the game can follow a hovering pointer.
      if (e.motion.which == SDL_TOUCH_MOUSEID || m_Source == Source::Finger) return false;
      m_Last = FromWindow(e.motion.x, e.motion.y, view);
      out = {PointerEvent::Type::Move, m_Last};
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
      // Fingers are counted before the touchesAsPointer check, so the count stays right while
      // touches don't act as the pointer.
      if (e.type == SDL_FINGERDOWN) m_Fingers.insert(id);
      if (e.type == SDL_FINGERUP) m_Fingers.erase(id);
      if (!touchesAsPointer) return false;
      const glm::vec2 pos = FromTouch(e.tfinger.x, e.tfinger.y, view);
      if (e.type == SDL_FINGERDOWN) {
        // m_Down is also set by a held mouse button, so a touch can't take over a mouse press.
        if (m_Down) return false;  // only the first finger is the pointer
        m_Down = true;
        m_Source = Source::Finger;
        m_Finger = id;
        m_Last = pos;
        out = {PointerEvent::Type::Down, pos};
        return true;
      }
      // When the pointer's finger lifts, others still down don't take its place; the next finger
      // put down does.
      if (m_Source != Source::Finger || id != m_Finger) return false;
      m_Last = pos;
      if (e.type == SDL_FINGERMOTION) {
        out = {PointerEvent::Type::Move, pos};
        return true;
      }
      m_Down = false;
      m_Source = Source::None;
      out = {PointerEvent::Type::Up, pos};
      return true;
    }
    default:
      return false;
  }
}

bool SdlPointer::Release(PointerEvent& out) {
  // Cleared even when nothing is pressed: lifts may not be reported after the focus is lost, and
  // leftover ids would distort the finger count.
  m_Fingers.clear();
  if (!m_Down) return false;
  m_Down = false;
  m_Source = Source::None;
  // There is no event to take a position from, so the pointer is lifted where it was last seen.
  out = {PointerEvent::Type::Up, m_Last};
  return true;
}

}  // namespace engine
