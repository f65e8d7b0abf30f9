#pragma once
// The real game in the shared window, stepped by the test at a fixed 1/60 s: the Game scene with
// memory-only preferences, optionally played by the built-in player, optionally with the debug
// options panel drawn over it. What a test or the gallery renders is exactly what the app draws.
#include <functional>
#include <memory>
#include <string>

#include "auto_player.h"
#include "engine/ui/ui_geometry.h"
#include "headless_world.h"
#include "render_fixture.h"

enum class GameState;
class DebugWindow;

namespace engine {
class ImGuiLayer;
}

namespace rendertest {

struct GameWindow {
  Gpu& gpu;
  HeadlessWorld world;  // its preferences store is memory only
  AutoPlayer player{world};
  bool autoplay = false;
  bool loaded = false;  // the Game scene loaded

  explicit GameWindow(Gpu& g);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  void Step(int frames);
  // Steps until `done` holds (checked before each step); false when it still does not after
  // `maxFrames`.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);
  [[nodiscard]] GameState State() const;
  // Draws one frame (with the debug panel when it is open) and reads it back.
  Image Render();
  // Render() kept under tests/render/out/<name>.png for people to look at.
  Image Render(const std::string& name);

  // The debug options panel over the game, as F1 opens it in the app.
  void SetDebugPanelOpen(bool open);
  // The open panel (null when closed).
  [[nodiscard]] const DebugWindow* DebugPanel() const { return m_Debug.get(); }

  // The screen rectangle of the active object named `name` (its RectTransform); an empty rect
  // when there is none.
  [[nodiscard]] engine::UiRect ScreenRectOf(const std::string& name);
  // The screen rectangle of the active button named `name`, checked to be what a tap at its
  // centre hits.
  engine::UiRect ButtonRect(const std::string& name);
  // Queues a tap on the button named `name` (false when none is active).
  bool Tap(const std::string& name);

 private:
  std::unique_ptr<engine::ImGuiLayer> m_Imgui;
  std::unique_ptr<DebugWindow> m_Debug;
};

bool Whiteish(glm::ivec3 c);
bool Greenish(glm::ivec3 c);
bool Reddish(glm::ivec3 c);
int CountIn(const Image& img, const engine::UiRect& r, bool (*pred)(glm::ivec3));

}  // namespace rendertest
