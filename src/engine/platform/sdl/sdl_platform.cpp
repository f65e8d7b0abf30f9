/*
 * Owns the SDL window and its GL context and carries input and timing between SDL and the game.
 * Init builds video, window and context in that order, and Shutdown undoes whatever part of it was
 * reached. PumpEvents drains SDL's queue: pointer events pass through m_Pointer into the input,
 * window and app events are gathered in the result. Target rate, vsync and display refresh
 * together decide the pacing, so a change to the first two goes through UpdatePacing. Addresses
 * are checked before the system is asked to open them.
 */
#include "engine/platform/sdl/sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/services/app_settings.h"

namespace engine {
namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;
constexpr float kFallbackDpi = 160.0f;

bool ParseSide(std::string_view s, int& out) {
  // Five digits are enough for 16384 and can't overflow an int.
  if (s.empty() || s.size() > 5) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be used up, so "540px" fails though it starts with a number. A minus sign
  // parses; the range check of the caller refuses it.
  return ec == std::errc() && end == s.data() + s.size();
}

// The address as a log line may show it: control characters escaped, long ones cut.
std::string Printable(std::string_view text) {
  std::string out;
  // The limit counts characters read, so escapes can make the result longer than 200. A newline
  // becomes \x0a, which keeps the entry on one line.
  for (size_t i = 0; i < text.size() && i < 200; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u == 0x7f)
      out += fmt::format("\\x{:02x}", u);
    else
      out.push_back(text[i]);
  }
  if (text.size() > 200) out += "...";
  return out;
}

}  // namespace

bool ParseResolution(std::string_view text, int& width, int& height, std::string& error) {
  // Splits at the first x: "540x960" gives 540 and 960, while "1x2x3" fails because "2x3" is no
  // number.
  const size_t x = text.find_first_of("xX");
  int w = 0, h = 0;
  if (x == std::string_view::npos || !ParseSide(text.substr(0, x), w) || !ParseSide(text.substr(x + 1), h)) {
    error = fmt::format("resolution \"{}\": expected WIDTHxHEIGHT in pixels, e.g. 540x960", Printable(text));
    return false;
  }
  if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) {
    error = fmt::format("resolution \"{}\": each side must be {}..{} pixels", Printable(text), kMinSide, kMaxSide);
    return false;
  }
  // Written only once both sides pass, so the caller's values survive a failure.
  width = w;
  height = h;
  return true;
}

SdlPlatform::SdlPlatform() = default;
SdlPlatform::~SdlPlatform() { Shutdown(); }

bool SdlPlatform::Init(const PlatformOptions& o) {
  // Touches and the mouse are translated here, one pointer for both: no synthetic copies.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Errorf("window: SDL video could not start: {}", SDL_GetError());
    return false;
  }
  m_SdlStarted = true;
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // Each side falls back by itself: a request for 20x800 opens 540x800.
  const int w = o.width >= kMinSide && o.width <= kMaxSide ? o.width : 540;
  const int h = o.height >= kMinSide && o.height <= kMaxSide ? o.height : 960;
  m_Window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!m_Window) {
    Log::Errorf("window: cannot open a {}x{} window: {}", w, h, SDL_GetError());
    Shutdown();
    return false;
  }
  m_Context = SDL_GL_CreateContext(m_Window);
  if (!m_Context) {
    Log::Errorf("window: no OpenGL ES 3.0 context: {}", SDL_GetError());
    Shutdown();
    return false;
  }
  SDL_GL_MakeCurrent(m_Window, m_Context);
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
  SetVSync(o.vsync);
  SDL_DisplayMode mode;
  // A display that reports no rate leaves m_RefreshRate as it was, 60 by default.
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(m_Window), &mode) == 0 && mode.refresh_rate > 0) m_RefreshRate = mode.refresh_rate;
  SetTargetFrameRate(o.targetFrameRate);
  RefreshDpi();
  // Makes the first MeasureFrameDelta return 1/60 instead of the time since an earlier run of the
  // loop.
  m_LastCounter = 0;
  return true;
}

void SdlPlatform::Shutdown() {
  // The context goes before the window it was made for, and both before the video subsystem.
  // Clearing the members lets the destructor call this again after an explicit Shutdown.
  if (m_Context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
  if (m_Window) SDL_DestroyWindow(m_Window);
  m_Context = nullptr;
  m_Window = nullptr;
  if (m_SdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  m_SdlStarted = false;
}

void SdlPlatform::RefreshDpi() {
  // Many desktops (and Xvfb) do not report a density: a phone-like default keeps sizes sane.
  float ddpi = 0.0f;
  const int display = m_Window ? SDL_GetWindowDisplayIndex(m_Window) : -1;
  // A density counts only when the display is known and the value is finite and above 1; otherwise
  // the fallback is used.
  const bool known = display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && std::isfinite(ddpi) && ddpi > 1.0f;
  m_Dpi = known ? ddpi : kFallbackDpi;
}

void SdlPlatform::UpdateScreen(InputState& input) {
  if (!m_Window) return;
  const glm::ivec2 d = DrawableSize();
  input.screen.width = d.x;
  input.screen.height = d.y;
  input.screen.dpi = m_Dpi;
}

void SdlPlatform::HandleWindowEvent(const SDL_Event& e, InputState& input, PumpResult& r) {
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED: {
      r.enteredBackground = true;
      PointerEvent up;
      // Release gives an event only while the pointer is down, so losing focus with nothing
      // pressed queues nothing.
      if (m_Pointer.Release(up)) input.Queue(up);  // a finger held while switching away is lifted
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED: r.enteredForeground = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
      r.resized = true;
      RefreshDpi();
      break;
    }
    case SDL_WINDOWEVENT_CLOSE: r.quit = true; break;
    default: break;
  }
}

PumpResult SdlPlatform::PumpEvents(InputState& input) {
  PumpResult r;
  if (!m_Window) return r;
  // Read once, before the queue is drained: all events of this pump are placed with the same
  // sizes, even if one of them is a resize.
  const ViewGeometry view{WindowSize(), DrawableSize()};
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // An event the hook takes is skipped entirely, quit and window events included.
    if (eventHook && eventHook(e)) continue;
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: r.quit = true; break;
      case SDL_APP_WILLENTERBACKGROUND: r.enteredBackground = true; break;
      case SDL_APP_DIDENTERFOREGROUND: r.enteredForeground = true; break;
      case SDL_WINDOWEVENT: HandleWindowEvent(e, input, r); break;
      case SDL_KEYDOWN:
        // Key repeats are ignored, or holding the key would flip the panel over and over.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_F1 || e.key.keysym.sym == SDLK_BACKQUOTE)) r.debugToggle = true;
        break;
      default: {
        // Translate updates the finger count even when it yields no pointer event. Comparing
        // before and after catches just the step from two to three, so moving three fingers or
        // adding a fourth doesn't toggle again.
        const int fingersBefore = m_Pointer.FingersDown();
        PointerEvent pe;
        if (m_Pointer.Translate(e, view, pe)) input.Queue(pe);
        if (e.type == SDL_FINGERDOWN && fingersBefore == 2 && m_Pointer.FingersDown() == 3) r.debugToggle = true;
        break;
      }
    }
  }
  // Comes after the drain so that the game sees the size left by any resize just handled.
  UpdateScreen(input);
  return r;
}

float SdlPlatform::MeasureFrameDelta() {
  const uint64_t now = SDL_GetPerformanceCounter();
  const uint64_t last = m_LastCounter;
  m_LastCounter = now;
  // A counter that hasn't advanced also gives 1/60, so the step is never zero or negative.
  if (last == 0 || now <= last) return 1.0f / 60.0f;
  return static_cast<float>(static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency()));
}

void SdlPlatform::SwapBuffers() {
  if (m_Window) SDL_GL_SwapWindow(m_Window);
}

void SdlPlatform::WaitForNextFrame() { m_Pacer.Wait(); }

glm::ivec2 SdlPlatform::DrawableSize() const {
  glm::ivec2 s(0);
  if (m_Window) SDL_GL_GetDrawableSize(m_Window, &s.x, &s.y);
  return s;
}

glm::ivec2 SdlPlatform::WindowSize() const {
  glm::ivec2 s(0);
  if (m_Window) SDL_GetWindowSize(m_Window, &s.x, &s.y);
  return s;
}

bool SdlPlatform::SetWindowSize(int width, int height) {
  if (width < kMinSide || height < kMinSide || width > kMaxSide || height > kMaxSide) {
    Log::Errorf("window: refused size {}x{}: each side must be {}..{} pixels", width, height, kMinSide, kMaxSide);
    return false;
  }
  if (!m_Window) return false;
  // Full screen ends first, because the size is meant for the windowed state.
  SDL_SetWindowFullscreen(m_Window, 0);
  SDL_SetWindowSize(m_Window, width, height);
  return true;
}

void SdlPlatform::SetFullscreen(bool on) {
  // The desktop variant covers the screen at its present resolution without switching the display
  // mode.
  if (m_Window) SDL_SetWindowFullscreen(m_Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlPlatform::SetTargetFrameRate(int framesPerSecond) {
  // Zero and all negative rates are stored as -1, which UpdatePacing reads as no target.
  m_TargetFps = framesPerSecond > 0 ? framesPerSecond : -1;
  UpdatePacing();
}

bool SdlPlatform::SetVSync(bool on) {
  if (!m_Context) return false;
  const bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
  // Records what the driver accepted, not what was asked: if vsync is refused, the pacer still
  // holds the target rate.
  m_VSync = on && ok;
  UpdatePacing();
  return ok;
}

void SdlPlatform::UpdatePacing() {
  // With vsync on the swap already waits for the display; pacing on top only helps for rates
  // below the display's.
  const bool pace = m_TargetFps > 0 && (!m_VSync || m_TargetFps < m_RefreshRate - 1);
  // On a 60 Hz display with vsync, a target of 30 is paced, while 59 or 60 passes 0 and leaves the
  // wait to the swap. Without vsync any positive target is paced.
  m_Pacer.SetTarget(pace ? m_TargetFps : 0);
}

bool SdlPlatform::OpenURL(std::string_view url) {
  if (!IsWebAddress(url)) {
    Log::Errorf("refused to open \"{}\": only http and https web addresses are opened", Printable(url));
    return false;
  }
  // A string_view need not end in a zero, which SDL_OpenURL requires.
  const std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) {
    Log::Errorf("could not open \"{}\": {}", Printable(url), SDL_GetError());
    return false;
  }
  return true;
}

bool SdlPlatform::OpenFileURL(std::string_view url) {
  const bool plain = url.starts_with("file:///") && std::all_of(url.begin(), url.end(), [](char c) {
                       const auto u = static_cast<unsigned char>(c);
                       return std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == ':';
                     });
  if (!plain) {
    Log::Errorf("refused to open \"{}\": not a plain file:// address", Printable(url));
    return false;
  }
#ifdef __EMSCRIPTEN__
  // In the browser the game's files are served beside the page (the build copies its pages
  // there): the same path, relative to the page.
  const std::string text(url.substr(std::string_view("file:///").size()));
#else
  const std::string text(url);
#endif
  if (SDL_OpenURL(text.c_str()) != 0) {
    Log::Errorf("could not open \"{}\": {}", Printable(url), SDL_GetError());
    return false;
  }
  return true;
}

void SdlPlatform::PushPointerEvents(const std::vector<PointerEvent>& events) const {
  const glm::ivec2 window = WindowSize();
  const glm::vec2 scale = glm::vec2(DrawableSize()) / glm::max(glm::vec2(window), glm::vec2(1.0f));
  for (const PointerEvent& e : events) {
    SDL_Event ev{};
    const int x = static_cast<int>(e.position.x / scale.x);
    // Undoes the flip made when the event is read back. With a 960 high window at scale 2,
    // drawable y 1 becomes 959, and SdlPointer turns that into 1920 - 959.5 * 2 = 1.
    const int y = window.y - 1 - static_cast<int>(e.position.y / scale.y);
    if (e.type == PointerEvent::Type::Move) {
      ev.type = SDL_MOUSEMOTION;
      ev.motion.windowID = SDL_GetWindowID(m_Window);
      ev.motion.x = x;
      ev.motion.y = y;
      ev.motion.state = SDL_BUTTON_LMASK;
    } else {
      ev.type = e.type == PointerEvent::Type::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.windowID = SDL_GetWindowID(m_Window);
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = e.type == PointerEvent::Type::Down ? SDL_PRESSED : SDL_RELEASED;
      ev.button.clicks = 1;
      ev.button.x = x;
      ev.button.y = y;
    }
    SDL_PushEvent(&ev);
  }
}

bool SdlPlatform::CanOpenWindow() {
  // Call this before other SDL parts are started: the SDL_Quit below shuts down every subsystem,
  // not just the video started here.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  const bool ok = w != nullptr;
  if (w) SDL_DestroyWindow(w);
  SDL_Quit();
  return ok;
}

}  // namespace engine
