#include "app_window.h"

#include <cstdio>

#include "app_lifecycle.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/services/prefs_store.h"
#include "frame_driver.h"

#if PP_HAVE_SDL
#include "debug_window.h"
#include "engine/platform/sdl/frame_loop.h"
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
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <fmt/format.h>

#include <string>

#include "engine/platform/web/browser_haptics.h"
#include "engine/platform/web/browser_page.h"
#include "gameplay/player_controller.h"
#include "shared/registry.h"
#endif

namespace {

// The windowed game, one frame per call, so that either a loop or the browser can drive it.
class WindowedGame {
 public:
  WindowedGame(engine::World& world, const CommandLine& cl, FrameDriver& driver, engine::PrefsStore& prefs)
      : m_World(world), m_Cl(cl), m_Driver(driver), m_Prefs(prefs),
        // Scripted runs (the built-in player, a replay, a screenshot) step at a fixed 1/60 s, so
        // they play exactly as headless runs do.
        m_Scripted(cl.autoplay || !cl.replayFile.empty() || !cl.screenshotFile.empty()) {}
  WindowedGame(const WindowedGame&) = delete;
  WindowedGame& operator=(const WindowedGame&) = delete;

  // Opens the window, the renderer and the backends; false (with a message) when it cannot.
  bool Open() {
    engine::PlatformOptions options;
    options.width = m_Cl.width;
    options.height = m_Cl.height;
    if (!m_Platform.Init(options)) {
      std::fprintf(stderr, "piggyback: cannot open a window; try --headless\n");
      return false;
    }
    if (!m_Renderer.Init(m_World.Resources().Root() / "fonts")) {
      std::fprintf(stderr, "piggyback: the renderer could not start\n");
      m_Platform.Shutdown();
      return false;
    }
    if (m_Cl.renderScale) m_Renderer.SetRenderScale(*m_Cl.renderScale);
    m_Opened = true;
    // The window's backends replace the headless ones in the table until the window closes.
    engine::Services& table = m_World.Services();
    m_Headless = {table.audio, table.haptics, table.appSettings};
    m_Audio = std::make_unique<engine::SdlAudioService>();
    m_Audio->Init();
    m_Audio->CopySettingsFrom(*table.audio);
    m_Haptics = MakeHaptics();
    m_AppSettings = std::make_unique<engine::SdlAppSettings>(m_Platform);
    table.audio = m_Audio.get();
    table.haptics = m_Haptics.get();
    table.appSettings = m_AppSettings.get();
    GameManager::SetScreenSizeHandler([this](int w, int h) { m_Platform.SetWindowSize(w, h); });
    KeepSavesInThePage();

    m_ImGui.Init(m_Platform, m_World.Resources().Root() / "fonts" / "DejaVuSans.ttf");
    if (m_Cl.debugPanel) m_Debug.Toggle();
    m_ImGui.visible = m_Debug.IsOpen();
    m_ImGui.panels.push_back([this] { m_Debug.Draw(); });
    return true;
  }

  // One frame: input, the game step, drawing. False once the window closed or a stop condition
  // of the command line holds.
  bool Frame() {
    m_Driver.BeforeStep();
    // Scripted pointer events (the built-in player, a replay) take the mouse's path.
    m_Platform.PushPointerEvents(m_World.GetInput().TakeQueued());
    const engine::PumpResult r = m_Platform.PumpEvents(m_World.GetInput());
    if (r.quit) return false;
    if (r.enteredBackground) EnterBackground(m_World, m_Prefs);
    if (r.enteredForeground) EnterForeground(m_World);
    if (r.debugToggle) m_Debug.Toggle();
    m_ImGui.visible = m_Debug.IsOpen();  // the panel's own close box closes it too
    const float dt = m_Scripted ? 1.0f / 60.0f : m_Platform.MeasureFrameDelta();
    m_World.Step(dt);
    m_Driver.AfterStep();
    const glm::ivec2 size = m_Platform.DrawableSize();
    m_Renderer.RenderFrame(m_World, size.x, size.y);
    m_ImGui.Frame();
    const bool stop = m_Driver.ShouldStop();
    if (stop && !m_Cl.screenshotFile.empty() && !m_Renderer.SaveScreenshot(m_Cl.screenshotFile)) m_ExitCode = 1;
    m_Platform.SwapBuffers();
    FrameShown(m_Driver.Stats().frames);
    if (stop) return false;
    if (!m_Scripted) m_Platform.WaitForNextFrame();
    return true;
  }

  // Takes the backends and the window down; returns the exit code of the windowed run.
  int Close() {
    if (!m_Opened) return 1;
    m_Opened = false;
    GameManager::SetScreenSizeHandler(nullptr);
    ForgetThePage();
    m_ImGui.Shutdown();
    m_Renderer.Shutdown();
    engine::Services& table = m_World.Services();
    m_Headless.audio->CopySettingsFrom(*table.audio);
    table.audio = m_Headless.audio;
    table.haptics = m_Headless.haptics;
    table.appSettings = m_Headless.appSettings;
    m_Audio.reset();
    m_Haptics.reset();
    m_AppSettings.reset();
    m_Platform.Shutdown();
    return m_ExitCode;
  }

 private:
  static std::unique_ptr<engine::HapticsService> MakeHaptics();
  void KeepSavesInThePage();
  static void ForgetThePage();
  static void FrameShown(int64_t frames);

  engine::World& m_World;
  const CommandLine& m_Cl;
  FrameDriver& m_Driver;
  engine::PrefsStore& m_Prefs;
  const bool m_Scripted;
  engine::SdlPlatform m_Platform;
  engine::GlRenderer m_Renderer;
  engine::ImGuiLayer m_ImGui;
  DebugWindow m_Debug;
  std::unique_ptr<engine::SdlAudioService> m_Audio;
  std::unique_ptr<engine::HapticsService> m_Haptics;
  std::unique_ptr<engine::SdlAppSettings> m_AppSettings;
  struct {
    engine::AudioService* audio = nullptr;
    engine::HapticsService* haptics = nullptr;
    engine::AppSettingsService* appSettings = nullptr;
  } m_Headless;  // the table's entries before the window opened
  bool m_Opened = false;
  int m_ExitCode = 0;
};

#ifdef __EMSCRIPTEN__

// The browser has the vibration interface where the device can vibrate.
std::unique_ptr<engine::HapticsService> WindowedGame::MakeHaptics() { return std::make_unique<engine::BrowserHapticsService>(); }

// The save folder lives in memory; the page's storage (IndexedDB) keeps it across reloads. It is
// copied there after every save, and the store is saved when the page is hidden, which may be
// the last moment the page runs at all.
void WindowedGame::KeepSavesInThePage() {
  m_Prefs.SetAfterWrite([] { engine::PersistBrowserStorage(); });
  engine::SetPageHiddenHandler([this] { m_Prefs.Save(); });
}

// The store outlives the window (it is flushed once more on quit, and copied after that save
// too); only the page's handler, which reaches this object, goes.
void WindowedGame::ForgetThePage() { engine::SetPageHiddenHandler(nullptr); }

void WindowedGame::FrameShown(int64_t frames) { engine::NotifyFrameShown(frames); }

}  // namespace

// For the page and its tests: the stored level, the coin balance, the game state (-1 before the
// game scene) and whether an aim has a carrier under its marker, as JSON. The text stays valid
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pp_game_status() {
  static std::string text;
  const GameManager* gm = GameManager::Instance();
  const PlayerController* player = PlayerController::Instance();
  text = fmt::format(R"({{"level":{},"coins":{},"state":{},"target":{}}})", Registry::CurrentLevelNo(), Registry::CoinCount(),
                     gm ? static_cast<int>(gm->GameState()) : -1, player && player->PossibleTarget() ? "true" : "false");
  return text.c_str();
}

namespace {

#else

std::unique_ptr<engine::HapticsService> WindowedGame::MakeHaptics() {
  auto haptics = std::make_unique<engine::SdlHapticsService>();
  haptics->Init();
  return haptics;
}

void WindowedGame::KeepSavesInThePage() {}
void WindowedGame::ForgetThePage() {}
void WindowedGame::FrameShown(int64_t) {}

#endif

}  // namespace

bool CanOpenWindow() { return engine::SdlPlatform::CanOpenWindow(); }

int RunWindowed(engine::World& world, const CommandLine& cl, FrameDriver& driver, engine::PrefsStore& prefs,
                std::function<int(int)> finish) {
  auto game = std::make_shared<WindowedGame>(world, cl, driver, prefs);
  if (!game->Open()) return finish(1);
  return engine::RunFrameLoop([game] { return game->Frame(); },
                              [game, finish = std::move(finish)] { return finish(game->Close()); });
}

#else

bool CanOpenWindow() { return false; }

int RunWindowed(engine::World&, const CommandLine&, FrameDriver&, engine::PrefsStore&, std::function<int(int)> finish) {
  std::fprintf(stderr, "piggyback: this build has no window; run with --headless\n");
  return finish(1);
}

#endif
