#include "debug_window.h"

#include <string>

#include "debug/debug_options.h"

#if PP_HAVE_SDL
#include <imgui.h>
#endif

DebugWindow::DebugWindow() { DebugOptions::RegisterWith(m_Panel); }

#if PP_HAVE_SDL
namespace {

void DrawInt(DebugPanel& panel, const std::string& category, const DebugOption& o) {
  const auto value = panel.GetInt(category, o.Label());
  const auto limits = panel.Limits(category, o.Label());
  int v = value.value_or(0);
  ImGui::PushID(o.Label().c_str());
  if (ImGui::InputInt(o.Label().c_str(), &v, o.Step, o.Step * 10, ImGuiInputTextFlags_EnterReturnsTrue)) panel.SetInt(category, o.Label(), v);
  if (limits) ImGui::TextDisabled("%.0f to %.0f", limits->Min, limits->Max);
  ImGui::PopID();
}

void DrawEnum(DebugPanel& panel, const std::string& category, const DebugOption& o) {
  const std::string current = panel.EnumValue(category, o.Label()).value_or("");
  if (ImGui::BeginCombo(o.Label().c_str(), current.c_str())) {
    for (const DebugEnumMember& m : o.Members)
      if (ImGui::Selectable(m.Name.c_str(), m.Name == current)) panel.ChooseEnum(category, o.Label(), m.Name);
    ImGui::EndCombo();
  }
}

}  // namespace

void DebugWindow::Draw() {
  if (!m_Panel.IsOpen()) return;
  bool open = true;
  ImGui::SetNextWindowSize(ImVec2(380, 440), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Debug options", &open)) {
    for (const std::string& category : m_Panel.Categories()) {
      if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
      for (const DebugOption* o : m_Panel.OptionsIn(category)) {
        switch (o->Kind) {
          case DebugOptionKind::Int: DrawInt(m_Panel, category, *o); break;
          case DebugOptionKind::Enum: DrawEnum(m_Panel, category, *o); break;
          case DebugOptionKind::Action:
            if (ImGui::Button(o->Label().c_str())) m_Panel.Press(category, o->Label());
            break;
        }
      }
    }
  }
  ImGui::End();
  if (!open) m_Panel.Close();
}
#else
void DebugWindow::Draw() {}
#endif
