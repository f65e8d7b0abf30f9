#pragma once
// The debug options panel drawn with Dear ImGui over the game (F1 or ` on a keyboard, three
// fingers on a touch screen).
class DebugWindow {
 public:
  void Toggle() { m_Open = !m_Open; }
  [[nodiscard]] bool IsOpen() const { return m_Open; }
  // Draws the panel when open; call inside an ImGui frame.
  void Draw();

 private:
  bool m_Open = false;
};
