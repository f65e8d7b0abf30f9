#include "engine/input/input.h"

#include "engine/scene/world.h"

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
  m_Held = m_Down;
}

InputState& Input::State() { return World::Current().GetInput(); }
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().Pressed(); }
bool Input::GetMouseButton(int button) { return button == 0 && (State().Held() || State().Pressed()); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().Released(); }
glm::vec3 Input::MousePosition() { return glm::vec3(State().Position(), 0.0f); }
float Input::Dpi() { return State().screen.dpi; }
int Input::ScreenWidth() { return State().screen.width; }
int Input::ScreenHeight() { return State().screen.height; }

}  // namespace engine
