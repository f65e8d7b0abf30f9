#pragma once
// Draws an options panel with Dear ImGui: a window with a header per category and a control per
// option (a number field, a combo box or a button), below the game's top bar, as wide as the
// screen allows up to about 30 letters and as tall as its options, placed again whenever the
// screen changes size. Call Draw inside an ImGui frame; nothing is drawn while the panel is
// closed, and the window's close box closes it.
namespace engine {

class OptionsPanel;

class ImGuiOptionsWindow {
 public:
  // Where the last Draw put the window, window pixels from the top-left, and how far right its
  // widest row reached: a row that passes the window's right edge is cut off.
  struct Placement {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float rowsRight = 0.0f;
  };

  void Draw(OptionsPanel& panel, const char* title);
  [[nodiscard]] const Placement& LastPlacement() const { return m_Placement; }

 private:
  float m_LastViewport[2] = {0.0f, 0.0f};  // the screen size it was placed for, pixels
  Placement m_Placement;
};

}  // namespace engine
