#pragma once
// The debug options panel drawn with Dear ImGui over the game (F1 or ` on a keyboard, three
// fingers on a touch screen): every option of the game's option container by category, each
// edit going through the headless panel model.
#include "debug/debug_panel.h"

class DebugWindow {
 public:
  DebugWindow();
  void Toggle() { m_Panel.Toggle(); }
  [[nodiscard]] bool IsOpen() const { return m_Panel.IsOpen(); }
  // Draws the panel when open; call inside an ImGui frame.
  void Draw();

 private:
  DebugPanel m_Panel;
};
