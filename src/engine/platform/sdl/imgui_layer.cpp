#include "engine/platform/sdl/imgui_layer.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <numeric>

#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace engine {
namespace {

// Only presses are kept from the game: a release or a move always reaches it too, so a drag the
// game started never loses its end when it crosses a panel.
bool IsPress(const SDL_Event& e) {
  return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_MOUSEWHEEL;
}

}  // namespace

ImGuiLayer::~ImGuiLayer() { Shutdown(); }

bool ImGuiLayer::Init(SdlPlatform& platform, const std::filesystem::path& fontFile) {
  if (!platform.IsOpen()) return false;
  m_Platform = &platform;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the game
  ImGui::StyleColorsDark();
  // Readable on a phone-sized portrait screen: text about 1/55 of the height.
  const float pixels = std::clamp(static_cast<float>(platform.WindowSize().y) / 55.0f, 13.0f, 40.0f);
  std::error_code ec;
  if (!fontFile.empty() && std::filesystem::exists(fontFile, ec)) {
    io.Fonts->AddFontFromFileTTF(fontFile.string().c_str(), pixels);
  } else {
    io.Fonts->AddFontDefault();
    io.FontGlobalScale = pixels / 13.0f;
  }
  ImGui::GetStyle().ScaleAllSizes(pixels / 13.0f);
  if (!ImGui_ImplSDL2_InitForOpenGL(platform.Window(), platform.GlContext()) || !ImGui_ImplOpenGL3_Init("#version 300 es")) {
    Log::Error("debug panel: ImGui could not start on this window");
    ImGui::DestroyContext();
    return false;
  }
  m_Ready = true;
  auto previous = std::move(platform.eventHook);
  platform.eventHook = [this, previous](const SDL_Event& e) { return (previous && previous(e)) || HandleEvent(e); };
  m_Times.assign(120, 0.0f);
  return true;
}

void ImGuiLayer::Shutdown() {
  if (!m_Ready) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  if (m_Platform) m_Platform->eventHook = nullptr;
  m_Ready = false;
}

bool ImGuiLayer::HandleEvent(const SDL_Event& e) {
  if (!m_Ready) return false;
  ImGui_ImplSDL2_ProcessEvent(&e);
  // SDL makes no mouse events from touches here, so fingers reach ImGui as the mouse.
  if ((e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION) && e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
    const glm::vec2 size(m_Platform->WindowSize());
    m_FingerPos = glm::vec2(e.tfinger.x, e.tfinger.y) * size;
    m_FingerSeen = true;
    if (e.type == SDL_FINGERDOWN) m_FingerDown = m_FingerPressed = true;
    if (e.type == SDL_FINGERUP) m_FingerDown = false;
  }
  const ImGuiIO& io = ImGui::GetIO();
  return visible && IsPress(e) && io.WantCaptureMouse;
}

void ImGuiLayer::ApplyFinger() {
  if (!m_FingerSeen) return;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(m_FingerPos.x, m_FingerPos.y);
  io.MouseDown[0] = m_FingerDown || m_FingerPressed;  // a tap shorter than a frame still clicks
  m_FingerPressed = false;
  if (!m_FingerDown && !io.MouseDown[0]) m_FingerSeen = false;
}

void ImGuiLayer::TrackFrameTime() {
  const uint64_t now = SDL_GetPerformanceCounter();
  if (m_LastCounter != 0 && now > m_LastCounter) {
    m_Times[m_TimeIndex] = static_cast<float>(static_cast<double>(now - m_LastCounter) / static_cast<double>(SDL_GetPerformanceFrequency()));
    m_TimeIndex = (m_TimeIndex + 1) % m_Times.size();
    float sum = 0.0f;
    int n = 0;
    for (float t : m_Times)
      if (t > 0.0f) {
        sum += t;
        ++n;
      }
    m_AverageMs = n > 0 ? 1000.0f * sum / static_cast<float>(n) : 0.0f;
  }
  m_LastCounter = now;
}

void ImGuiLayer::DrawFrameTime() {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + 8.0f, vp->WorkPos.y + 8.0f), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.55f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("##frametime", nullptr, flags)) {
    const float ms = m_AverageMs;
    ImGui::Text("%.2f ms  (%.0f fps)", ms, ms > 0.0f ? 1000.0f / ms : 0.0f);
  }
  ImGui::End();
}

void ImGuiLayer::Frame() {
  TrackFrameTime();
  if (!m_Ready || (!visible && !showFrameTime)) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ApplyFinger();
  ImGui::NewFrame();
  DrawFrameTime();
  if (visible)
    for (const auto& panel : panels) panel();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
