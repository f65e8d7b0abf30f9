#include "engine/platform/sdl/imgui_layer.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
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
  m_FontFile = fontFile;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the game
  ApplyTextSize(TextPixelsFor(platform.WindowSize()));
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

float ImGuiLayer::TextPixelsFor(glm::ivec2 window) {
  // About 1/55 of the height on a phone, and never so large that a panel of ~28 letters overruns
  // the width; whole pixels keep the baked glyphs sharp.
  const float pixels = std::min(static_cast<float>(window.y) / 55.0f, static_cast<float>(window.x) / 28.0f);
  return std::round(std::clamp(pixels, 13.0f, 48.0f));
}

void ImGuiLayer::ApplyTextSize(float pixels) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  io.FontGlobalScale = 1.0f;
  std::error_code ec;
  if (!m_FontFile.empty() && std::filesystem::exists(m_FontFile, ec)) {
    io.Fonts->AddFontFromFileTTF(m_FontFile.string().c_str(), pixels);
  } else {
    io.Fonts->AddFontDefault();
    io.FontGlobalScale = pixels / 13.0f;
  }
  ImGuiStyle& style = ImGui::GetStyle();
  style = ImGuiStyle();
  ImGui::StyleColorsDark(&style);
  style.ScaleAllSizes(pixels / 13.0f);
  // The backend builds its font texture on its first frame; later changes rebuild it here.
  if (m_Ready) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  m_TextPixels = pixels;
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
  // The bottom-left corner: the game's buttons and counters sit along the top.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + 8.0f, vp->WorkPos.y + vp->WorkSize.y - 8.0f), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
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
  // A resized window (a screen preset, a rotated device) gets text to its own scale.
  if (const float pixels = TextPixelsFor(m_Platform->WindowSize()); pixels != m_TextPixels) ApplyTextSize(pixels);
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
