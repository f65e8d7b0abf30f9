#pragma once
// Pointer input of the current World. Positions in screen pixels, origin bottom-left, y up.
// Touches arrive as the primary pointer (button 0). Sources (SDL, scripts, replays, the
// built-in player) queue events between frames; the frame's input phase turns them into edges.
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

// Static view of the current World's input, for game code.
class Input {
 public:
  [[nodiscard]] static bool GetMouseButtonDown(int button = 0);
  [[nodiscard]] static bool GetMouseButton(int button = 0);
  [[nodiscard]] static bool GetMouseButtonUp(int button = 0);
  // (x, y, 0) in pixels.
  [[nodiscard]] static glm::vec3 MousePosition();
  [[nodiscard]] static float Dpi();
  [[nodiscard]] static int ScreenWidth();
  [[nodiscard]] static int ScreenHeight();
  [[nodiscard]] static InputState& State();
};

}  // namespace engine
