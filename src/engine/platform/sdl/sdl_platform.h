#pragma once
// The SDL2 window with its OpenGL ES 3.0 context (asked for on desktop too), its events turned
// into pointer input, and the window-level settings the game can change.
//
// Per frame the app calls, in this order:
//   PumpResult r = platform.PumpEvents(world.GetInput());   // pointer events, screen size, dpi
//   if (r.quit) ... flush saves, stop;  if (r.enteredBackground) ... flush saves;
//   world.Step(platform.MeasureFrameDelta());
//   renderer.RenderFrame(world, platform.DrawableSize().x, platform.DrawableSize().y);
//   platform.SwapBuffers();   // then WaitForNextFrame() holds the target frame rate
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input.h"
#include "engine/platform/sdl/frame_pacer.h"
#include "engine/platform/sdl/sdl_pointer.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct PlatformOptions {
  std::string title = "Piggyback Payday";
  int width = 540;    // window size; portrait by default
  int height = 960;
  bool resizable = true;
  bool vsync = true;  // off: the frame pacer alone holds the target rate
  bool hidden = false;
  int targetFrameRate = -1;  // -1: as fast as vsync allows
};

// What happened during one PumpEvents.
struct PumpResult {
  bool quit = false;               // window closed / quit requested: flush saves and stop
  bool enteredBackground = false;  // app about to be suspended or the window lost focus: flush saves
  bool enteredForeground = false;
  bool resized = false;
  bool debugToggle = false;        // F1 or ` on a keyboard, three fingers down on a touch screen
};

// "WxH" ("1080x1920"), each side 64..16384. False with a message naming the problem otherwise.
[[nodiscard]] bool ParseResolution(std::string_view text, int& width, int& height, std::string& error);

class SdlPlatform {
 public:
  SdlPlatform();
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Opens the window and the GL context; false (with the SDL error logged) when it cannot.
  bool Init(const PlatformOptions& options);
  void Shutdown();
  [[nodiscard]] bool IsOpen() const { return m_Window != nullptr; }

  // Drains SDL's queue: pointer events into `input`, the drawable size and dpi into
  // input.screen, window and app events into the result. `eventHook` sees every event first;
  // when it returns true (the debug panel wants the mouse) the event does not reach the game.
  PumpResult PumpEvents(InputState& input);
  // Feeds scripted pointer events (placed in drawable pixels, y up) through SDL's own event queue
  // as mouse events in window coordinates, y down, so a scripted run in a window takes the same
  // input path as a mouse. Drawable pixels are window coordinates times the pixel ratio on a
  // high-density screen (a browser's devicePixelRatio).
  void PushPointerEvents(const std::vector<PointerEvent>& events) const;
  // True when a window with a GL context can be opened here (SDL video starts and stops again).
  [[nodiscard]] static bool CanOpenWindow();
  std::function<bool(const SDL_Event&)> eventHook;

  // Seconds since the previous call (1/60 on the first), real time.
  [[nodiscard]] float MeasureFrameDelta();
  void SwapBuffers();
  // Sleeps as the target frame rate needs (nothing while vsync already paces the loop).
  void WaitForNextFrame();

  [[nodiscard]] glm::ivec2 DrawableSize() const;
  [[nodiscard]] glm::ivec2 WindowSize() const;
  // A windowed size in window coordinates (the game's resolution presets). Sizes outside
  // 64..16384 are refused with an error line.
  bool SetWindowSize(int width, int height);
  void SetFullscreen(bool on);
  // Frames per second; -1 (or 0) leaves pacing to vsync.
  void SetTargetFrameRate(int framesPerSecond);
  bool SetVSync(bool on);
  void SetTouchesAsPointer(bool on) { m_Pointer.touchesAsPointer = on; }
  // Opens an http:// or https:// address in the browser; anything else is refused with an
  // error line. True when it was handed to the system.
  bool OpenURL(std::string_view url);
  // Opens a file:// address (as FileAddress makes them, for a page the game ships) in the
  // browser; anything else is refused with an error line.
  bool OpenFileURL(std::string_view url);

  [[nodiscard]] SDL_Window* Window() const { return m_Window; }
  [[nodiscard]] void* GlContext() const { return m_Context; }
  [[nodiscard]] float Dpi() const { return m_Dpi; }
  [[nodiscard]] const SdlPointer& Pointer() const { return m_Pointer; }

 private:
  void UpdateScreen(InputState& input);
  void RefreshDpi();
  void UpdatePacing();
  void HandleWindowEvent(const SDL_Event& e, InputState& input, PumpResult& r);

  SDL_Window* m_Window = nullptr;
  void* m_Context = nullptr;
  SdlPointer m_Pointer;
  FramePacer m_Pacer;
  int m_TargetFps = -1;
  bool m_VSync = false;
  int m_RefreshRate = 60;
  float m_Dpi = 160.0f;
  uint64_t m_LastCounter = 0;
  bool m_SdlStarted = false;
};

}  // namespace engine
