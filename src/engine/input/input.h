#pragma once
// Pointer input, as one World's frames see it through GetWorld().GetInput(). Positions in screen
// pixels, origin bottom-left, y up. Touches arrive as the primary pointer (button 0). Sources
// (SDL, scripts, replays, the built-in player) queue events between frames; the frame's input
// phase turns them into edges.
#include <glm/glm.hpp>

#include <vector>

namespace engine {

struct PointerEvent {
  enum class Type { Down, Up, Move };
  Type type = Type::Move;
  glm::vec2 position{0.0f};
};

struct ScreenInfo {
  int width = 540;
  int height = 960;
  float dpi = 160.0f;  // dots per inch; 0 means the platform does not know
};

class InputState {
 public:
  void Queue(const PointerEvent& e) { m_Queue.push_back(e); }
  // Hands over the events queued since the last frame (a scripted source that feeds them back
  // through the platform's own event path takes them here).
  std::vector<PointerEvent> TakeQueued() {
    std::vector<PointerEvent> out;
    out.swap(m_Queue);
    return out;
  }
  // Applies the queued events: pressed/released are true for this frame only.
  void BeginFrame();

  [[nodiscard]] bool Pressed() const { return m_Pressed; }
  [[nodiscard]] bool Held() const { return m_Held; }
  [[nodiscard]] bool Released() const { return m_Released; }
  [[nodiscard]] glm::vec2 Position() const { return m_Position; }
  [[nodiscard]] const std::vector<PointerEvent>& FrameEvents() const { return m_Frame; }

  // The primary button (0; other buttons are never down) pressed, held or released this frame.
  [[nodiscard]] bool GetMouseButtonDown(int button = 0) const { return button == 0 && m_Pressed; }
  [[nodiscard]] bool GetMouseButton(int button = 0) const { return button == 0 && (m_Held || m_Pressed); }
  [[nodiscard]] bool GetMouseButtonUp(int button = 0) const { return button == 0 && m_Released; }
  // (x, y, 0) in pixels.
  [[nodiscard]] glm::vec3 MousePosition() const { return glm::vec3(m_Position, 0.0f); }
  [[nodiscard]] float Dpi() const { return screen.dpi; }
  [[nodiscard]] int ScreenWidth() const { return screen.width; }
  [[nodiscard]] int ScreenHeight() const { return screen.height; }

  ScreenInfo screen;

 private:
  std::vector<PointerEvent> m_Queue;
  std::vector<PointerEvent> m_Frame;
  glm::vec2 m_Position{0.0f};
  bool m_Down = false;
  bool m_Pressed = false;
  bool m_Held = false;
  bool m_Released = false;
};

}  // namespace engine
