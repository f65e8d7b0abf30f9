#include "app_window.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/services/prefs_store.h"
#include "frame_driver.h"

#if PP_HAVE_SDL
#include <SDL.h>

#include "debug_window.h"
#include "engine/platform/sdl/imgui_layer.h"
#include "engine/platform/sdl/sdl_app_settings.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_haptics.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gl_renderer.h"
#include "engine/serial/resource_store.h"
#include "engine/services/app_settings.h"
#include "engine/services/audio.h"
#include "engine/services/haptics.h"
#include "game/game_manager.h"

namespace {

// Scripted pointer events (the built-in player, a replay) go through SDL's own event queue, so a
// scripted run in a window exercises the same input path as a mouse: window pixels, y down.
void PushThroughSdl(engine::InputState& input, const engine::SdlPlatform& platform) {
  const int height = platform.WindowSize().y;
  for (const engine::PointerEvent& e : input.TakeQueued()) {
    SDL_Event ev{};
    const int x = static_cast<int>(e.position.x);
    const int y = height - 1 - static_cast<int>(e.position.y);
    if (e.type == engine::PointerEvent::Type::Move) {
      ev.type = SDL_MOUSEMOTION;
      ev.motion.windowID = SDL_GetWindowID(platform.Window());
      ev.motion.x = x;
      ev.motion.y = y;
      ev.motion.state = SDL_BUTTON_LMASK;
    } else {
      ev.type = e.type == engine::PointerEvent::Type::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.windowID = SDL_GetWindowID(platform.Window());
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = e.type == engine::PointerEvent::Type::Down ? SDL_PRESSED : SDL_RELEASED;
      ev.button.clicks = 1;
      ev.button.x = x;
      ev.button.y = y;
    }
    SDL_PushEvent(&ev);
  }
}

}  // namespace

bool CanOpenWindow() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  const bool ok = w != nullptr;
  if (w) SDL_DestroyWindow(w);
  SDL_Quit();
  return ok;
}

int RunWindowed(engine::World& world, const CommandLine& cl, FrameDriver& driver, engine::PrefsStore& prefs) {
  engine::SdlPlatform platform;
  engine::PlatformOptions options;
  options.width = cl.width;
  options.height = cl.height;
  // Scripted runs (the built-in player, a replay, a screenshot) step at a fixed 1/60 s, so they
  // play exactly as headless runs do.
  const bool scripted = cl.autoplay || !cl.replayFile.empty() || !cl.screenshotFile.empty();
  if (!platform.Init(options)) {
    std::fprintf(stderr, "piggyback: cannot open a window; try --headless\n");
    return 1;
  }
  engine::GlRenderer renderer;
  if (!renderer.Init(world.Resources().Root() / "fonts")) {
    std::fprintf(stderr, "piggyback: the renderer could not start\n");
    return 1;
  }
  auto audio = std::make_unique<engine::SdlAudioService>();
  audio->Init();
  auto previousAudio = engine::SetAudioService(std::move(audio));
  auto haptics = std::make_unique<engine::SdlHapticsService>();
  haptics->Init();
  auto previousHaptics = engine::SetHapticsService(std::move(haptics));
  auto previousSettings = engine::SetAppSettingsService(std::make_unique<engine::SdlAppSettings>(platform));
  GameManager::SetScreenSizeHandler([&platform](int w, int h) { platform.SetWindowSize(w, h); });

  engine::ImGuiLayer imgui;
  imgui.Init(platform, world.Resources().Root() / "fonts" / "DejaVuSans.ttf");
  DebugWindow debug;
  if (cl.debugPanel) debug.Toggle();
  imgui.visible = debug.IsOpen();
  imgui.panels.push_back([&debug] { debug.Draw(); });

  int exitCode = 0;
  for (;;) {
    driver.BeforeStep();
    PushThroughSdl(world.GetInput(), platform);
    const engine::PumpResult r = platform.PumpEvents(world.GetInput());
    if (r.quit) break;
    if (r.enteredBackground) prefs.Save();
    if (r.debugToggle) debug.Toggle();
    imgui.visible = debug.IsOpen();  // the panel's own close box closes it too
    const float dt = scripted ? 1.0f / 60.0f : platform.MeasureFrameDelta();
    world.Step(dt);
    driver.AfterStep();
    const glm::ivec2 size = platform.DrawableSize();
    renderer.RenderFrame(world, size.x, size.y);
    imgui.Frame();
    const bool stop = driver.ShouldStop();
    if (stop && !cl.screenshotFile.empty() && !renderer.SaveScreenshot(cl.screenshotFile)) exitCode = 1;
    platform.SwapBuffers();
    if (stop) break;
    if (!scripted) platform.WaitForNextFrame();
  }
  GameManager::SetScreenSizeHandler(nullptr);
  imgui.Shutdown();
  renderer.Shutdown();
  engine::SetAudioService(nullptr);
  engine::SetHapticsService(nullptr);
  engine::SetAppSettingsService(nullptr);
  platform.Shutdown();
  return exitCode;
}

#else

bool CanOpenWindow() { return false; }

int RunWindowed(engine::World&, const CommandLine&, FrameDriver&, engine::PrefsStore&) {
  std::fprintf(stderr, "piggyback: this build has no window; run with --headless\n");
  return 1;
}

#endif
