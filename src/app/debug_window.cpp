#include "debug_window.h"

#if PP_HAVE_SDL
#include <imgui.h>

void DebugWindow::Draw() {
  if (!m_Open) return;
  ImGui::SetNextWindowSize(ImVec2(360, 420), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Debug options", &m_Open)) ImGui::TextUnformatted("Options appear here.");
  ImGui::End();
}
#else
void DebugWindow::Draw() {}
#endif
