#include "debug_window.h"

#include <string>

#include "debug/debug_options.h"

#if PP_HAVE_SDL
#include <imgui.h>

#include <algorithm>
#include <cmath>
#endif

DebugWindow::DebugWindow() { DebugOptions::RegisterWith(m_Panel); }

#if PP_HAVE_SDL
namespace {

// Returns how far right the control and its label reach, pixels.
float DrawInt(DebugPanel& panel, const std::string& category, const DebugOption& o) {
  const auto value = panel.GetInt(category, o.Label());
  const auto limits = panel.Limits(category, o.Label());
  int v = value.value_or(0);
  ImGui::PushID(o.Label().c_str());
  if (ImGui::InputInt(o.Label().c_str(), &v, o.Step, o.Step * 10, ImGuiInputTextFlags_EnterReturnsTrue)) panel.SetInt(category, o.Label(), v);
  const float right = ImGui::GetItemRectMax().x;
  if (limits) ImGui::TextDisabled("%.0f to %.0f", limits->Min, limits->Max);
  ImGui::PopID();
  return right;
}

void DrawEnum(DebugPanel& panel, const std::string& category, const DebugOption& o) {
  const std::string current = panel.EnumValue(category, o.Label()).value_or("");
  if (ImGui::BeginCombo(o.Label().c_str(), current.c_str())) {
    for (const DebugEnumMember& m : o.Members)
      if (ImGui::Selectable(m.Name.c_str(), m.Name == current)) panel.ChooseEnum(category, o.Label(), m.Name);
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
  const float width = std::min(vp->WorkSize.x - 2.0f * margin, em * 30.0f);
  const float maxHeight = std::max(em * 6.0f, vp->WorkSize.y - top - em * 3.0f);
  const bool resized = vp->WorkSize.x != lastViewport[0] || vp->WorkSize.y != lastViewport[1];
  lastViewport[0] = vp->WorkSize.x;
  lastViewport[1] = vp->WorkSize.y;
  const ImGuiCond when = resized ? ImGuiCond_Always : ImGuiCond_Appearing;
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + margin, vp->WorkPos.y + top), when);
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, maxHeight));
}

}  // namespace

void DebugWindow::Draw() {
  if (!m_Panel.IsOpen()) return;
  bool open = true;
  PlaceWindow(m_LastViewport);
  if (ImGui::Begin("Debug options", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    // Controls take what the longest label ("ResolutionPreset") leaves.
    ImGui::PushItemWidth(-ImGui::CalcTextSize("ResolutionPreset ").x);
    float rowsRight = 0.0f;
    for (const std::string& category : m_Panel.Categories()) {
      if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
      for (const DebugOption* o : m_Panel.OptionsIn(category)) {
        switch (o->Kind) {
          case DebugOptionKind::Int: rowsRight = std::max(rowsRight, DrawInt(m_Panel, category, *o)); break;
          case DebugOptionKind::Enum: DrawEnum(m_Panel, category, *o); break;
          case DebugOptionKind::Action:
            if (ImGui::Button(o->Label().c_str())) m_Panel.Press(category, o->Label());
            break;
        }
        rowsRight = std::max(rowsRight, ImGui::GetItemRectMax().x);
      }
    }
    ImGui::PopItemWidth();
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    m_Placement = {pos.x, pos.y, size.x, size.y, rowsRight};
  }
  ImGui::End();
  if (!open) m_Panel.Close();
}
#else
void DebugWindow::Draw() {}
#endif
