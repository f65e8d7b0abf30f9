/*
 * Folds a frame's queued pointer events into position, edges and held state.
 */
#include "engine/input/input.h"

namespace engine {

void InputState::BeginFrame() {
  m_Pressed = false;
  m_Released = false;
  m_Frame.swap(m_Queue);
  m_Queue.clear();
  for (const PointerEvent& e : m_Frame) {
    m_Position = e.position;
    if (e.type == PointerEvent::Type::Down && !m_Down) {
      m_Down = true;
      m_Pressed = true;
    } else if (e.type == PointerEvent::Type::Up && m_Down) {
      m_Down = false;
      m_Released = true;
    }
  }
  // Down and Up within one frame set both edges but leave Held false.
  m_Held = m_Down;
}

}  // namespace engine
