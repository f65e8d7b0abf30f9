/*
 * Draws the options from the panel's current state on each call and hands edits straight back to
 * it by category and label, so no option value is stored here. Draw places the window, walks the
 * open categories, and records the resulting rectangle and the right edge of the widest row for
 * LastPlacement.
 */
#include "engine/platform/sdl/imgui_options_window.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/services/options_panel.h"

namespace engine {
namespace {

// Returns how far right the control and its label reach, pixels.
float DrawInt(OptionsPanel& panel, const std::string& category, const OptionsPanel::Option& o) {
  const auto value = panel.GetInt(category, o.label);
  const auto limits = panel.LimitsOf(category, o.label);
  int v = value.value_or(0);
  ImGui::PushID(o.label.c_str());
  // v is a copy made for this call, and a half-typed number does not reach the panel: the field
  // reports a change on Enter or on its step buttons.
  if (ImGui::InputInt(o.label.c_str(), &v, o.step, o.step * 10, ImGuiInputTextFlags_EnterReturnsTrue)) panel.SetInt(category, o.label, v);
  // Measured before the limits text is drawn, since that text then becomes the last item and hides
  // the field's own extent.
  const float right = ImGui::GetItemRectMax().x;
  if (limits) ImGui::TextDisabled("%.0f to %.0f", limits->min, limits->max);
  ImGui::PopID();
  return right;
}

void DrawEnum(OptionsPanel& panel, const std::string& category, const OptionsPanel::Option& o) {
  // A copy, so the highlighted entry stays the same through the loop even when a choice is made
  // partway.
  const std::string current = panel.EnumValue(category, o.label).value_or("");
  if (ImGui::BeginCombo(o.label.c_str(), current.c_str())) {
    for (const std::string& m : o.members)
      if (ImGui::Selectable(m.c_str(), m == current)) panel.ChooseEnum(category, o.label, m);
    ImGui::EndCombo();
  }
}

// Below the game's top bar (level, progress, coins, gear), as wide as the screen allows up to
// about 30 letters, as tall as its options; placed again whenever the screen changes size.
void PlaceWindow(float lastViewport[2]) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float em = ImGui::GetFontSize();
  const float margin = std::round(em * 0.6f);
  const float top = std::round(vp->WorkSize.y * 0.14f);
  // With a 16 pixel font the margin is 10: a 400 pixel screen gives a width of 380, a 1000 pixel
  // one stops at 480.
  const float width = std::min(vp->WorkSize.x - 2.0f * margin, em * 30.0f);
  const float maxHeight = std::max(em * 6.0f, vp->WorkSize.y - top - em * 3.0f);
  const bool resized = vp->WorkSize.x != lastViewport[0] || vp->WorkSize.y != lastViewport[1];
  lastViewport[0] = vp->WorkSize.x;
  lastViewport[1] = vp->WorkSize.y;
  // Between size changes the position is set only when the window appears, so it stays where the
  // player drags it. The stored size starts at zero, which makes the first call count as a change.
  const ImGuiCond when = resized ? ImGuiCond_Always : ImGuiCond_Appearing;
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + margin, vp->WorkPos.y + top), when);
  // Equal minimum and maximum widths fix the width, leaving only the height to follow the content.
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, maxHeight));
}

}  // namespace

void ImGuiOptionsWindow::Draw(OptionsPanel& panel, const char* title) {
  if (!panel.IsOpen()) return;
  bool open = true;
  PlaceWindow(m_LastViewport);
  if (ImGui::Begin(title, &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    // Controls take what the longest label ("ResolutionPreset") leaves.
    ImGui::PushItemWidth(-ImGui::CalcTextSize("ResolutionPreset ").x);
    float rowsRight = 0.0f;
    for (const std::string& category : panel.Categories()) {
      // Options under a collapsed header are not drawn and so do not count towards rowsRight.
      if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
      for (const OptionsPanel::Option& o : panel.OptionsIn(category)) {
        switch (o.kind) {
          case OptionsPanel::Kind::Int: rowsRight = std::max(rowsRight, DrawInt(panel, category, o)); break;
          case OptionsPanel::Kind::Enum: DrawEnum(panel, category, o); break;
          case OptionsPanel::Kind::Action:
            if (ImGui::Button(o.label.c_str())) panel.Press(category, o.label);
            break;
        }
        rowsRight = std::max(rowsRight, ImGui::GetItemRectMax().x);
      }
    }
    ImGui::PopItemWidth();
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    m_Placement = {pos.x, pos.y, size.x, size.y, rowsRight};
  }
  // ImGui requires End even when Begin returns false; m_Placement then keeps its previous values.
  ImGui::End();
  if (!open) panel.Close();
}

}  // namespace engine
