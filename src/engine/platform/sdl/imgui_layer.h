#pragma once
// Dear ImGui on the SDL window and the GL ES 3 context: the backend for the game's debug
// options panel, plus a frame-time readout.
//
// Per frame, after PumpEvents and the game's RenderFrame, before SwapBuffers:
//   imgui.Frame();   // runs the panels (when visible) and draws them over the game
// Panels are callbacks that make ImGui calls; they run only while `visible` is true. A press on a
// panel does not reach the game (the platform's event hook); releases and moves always do.
#include <filesystem>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;

namespace engine {

class SdlPlatform;

class ImGuiLayer {
 public:
  ImGuiLayer() = default;
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Sets up ImGui for the platform's window and installs the platform's event hook (keeping any
  // hook already there, which is asked first). `fontFile` (DejaVuSans.ttf) is optional.
  bool Init(SdlPlatform& platform, const std::filesystem::path& fontFile = {});
  void Shutdown();
  [[nodiscard]] bool Ready() const { return m_Ready; }

  // Feeds one SDL event to ImGui; true when ImGui keeps it (a press on a visible panel).
  bool HandleEvent(const SDL_Event& e);
  // One ImGui frame: readout and panels, drawn into the current framebuffer. Does nothing when
  // neither the panels nor the readout are visible.
  void Frame();

  bool visible = false;         // the panels
  bool showFrameTime = false;   // the readout also while the panels are hidden
  std::vector<std::function<void()>> panels;

  // The text height, pixels, for a window of this size (window coordinates); the panels' sizes
  // scale with it.
  [[nodiscard]] static float TextPixelsFor(glm::ivec2 window);
  [[nodiscard]] float TextPixels() const { return m_TextPixels; }

 private:
  void TrackFrameTime();
  void ApplyFinger();
  void DrawFrameTime();
  // Bakes the font at `pixels` and scales the style to match.
  void ApplyTextSize(float pixels);

  SdlPlatform* m_Platform = nullptr;
  std::filesystem::path m_FontFile;
  float m_TextPixels = 0.0f;
  bool m_Ready = false;
  bool m_FingerDown = false;
  bool m_FingerPressed = false;
  bool m_FingerSeen = false;
  glm::vec2 m_FingerPos{0.0f};
  uint64_t m_LastCounter = 0;
  std::vector<float> m_Times;  // seconds, ring
  size_t m_TimeIndex = 0;
  float m_AverageMs = 0.0f;
};

}  // namespace engine
