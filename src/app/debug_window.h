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

  // Where the last Draw put the panel, window pixels from the top-left, and how far right its
  // widest row reached: a row that passes the window's right edge is cut off.
  struct Placement {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float rowsRight = 0.0f;
  };
  [[nodiscard]] const Placement& LastPlacement() const { return m_Placement; }

 private:
  DebugPanel m_Panel;
  // The screen size it was placed for, pixels (unused by a build without SDL).
  [[maybe_unused]] float m_LastViewport[2] = {0.0f, 0.0f};
  Placement m_Placement;
};
