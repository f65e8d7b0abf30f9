#pragma once
// The debug options panel over the game (F1 or ` on a keyboard, three fingers on a touch
// screen): the game's option container by category, drawn by the platform's options window,
// every edit going through the headless panel model.
#include "debug/debug_panel.h"
#include "engine/platform/sdl/imgui_options_window.h"
#include "engine/services/options_panel.h"

class DebugWindow final : public engine::OptionsPanel {
 public:
  DebugWindow();
  void Toggle() { m_Panel.Toggle(); }
  [[nodiscard]] bool IsOpen() const override { return m_Panel.IsOpen(); }
  void Close() override { m_Panel.Close(); }
  // Draws the panel when open; call inside an ImGui frame.
  void Draw();

  // Where the last Draw put the panel (see ImGuiOptionsWindow).
  using Placement = engine::ImGuiOptionsWindow::Placement;
  [[nodiscard]] const Placement& LastPlacement() const { return m_Window.LastPlacement(); }

  [[nodiscard]] std::vector<std::string> Categories() const override { return m_Panel.Categories(); }
  [[nodiscard]] std::vector<Option> OptionsIn(std::string_view category) const override;
  [[nodiscard]] std::optional<int> GetInt(std::string_view category, std::string_view label) const override {
    return m_Panel.GetInt(category, label);
  }
  [[nodiscard]] std::optional<Limits> LimitsOf(std::string_view category, std::string_view label) const override;
  bool SetInt(std::string_view category, std::string_view label, int64_t value) override {
    return m_Panel.SetInt(category, label, value);
  }
  [[nodiscard]] std::optional<std::string> EnumValue(std::string_view category, std::string_view label) const override {
    return m_Panel.EnumValue(category, label);
  }
  bool ChooseEnum(std::string_view category, std::string_view label, std::string_view member) override {
    return m_Panel.ChooseEnum(category, label, member);
  }
  bool Press(std::string_view category, std::string_view label) override { return m_Panel.Press(category, label); }

 private:
  DebugPanel m_Panel;
  engine::ImGuiOptionsWindow m_Window;
};
