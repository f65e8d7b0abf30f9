/*
 * Runs the game's world for render tests and turns it into images. The constructor installs the
 * subsystems and loads the scene; Step then advances the simulation without drawing, while Render
 * draws and reads back the current state without advancing it. When the debug panel is open, its
 * ImGui layer draws after the world and before the readback, so the captured image includes it.
 * The rectangle and tap helpers look objects up by name in the same world.
 */
#include "game_window.h"

#include "debug_window.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/imgui_layer.h"
#include "engine/scene/game_object.h"
#include "engine/serial/resource_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "game/game_setup.h"
#include "shared/game_state.h"
#include "render_paths.h"

namespace rendertest {

// The asset root and screen size are set first so they are in place when the scene loads. A failed
// load does not throw here; the caller has to check `loaded`.
GameWindow::GameWindow(Gpu& g) : gpu(g) {
  world.Resources().SetRoot(testutil::GameAssetsDir());
  const glm::ivec2 size = gpu.platform.DrawableSize();
  world.GetInput().screen = {size.x, size.y, 326.0f};
  InstallGameSubsystems(world);
  loaded = world.LoadSceneNow("Game");
  Step(2);
}

// The types behind the two unique_ptrs are only forward-declared in the header, so the destructor
// has to be defined where they are complete.
GameWindow::~GameWindow() { SetDebugPanelOpen(false); }

void GameWindow::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    // The player gets a turn before each step, so Step(40) gives it 40 turns rather than one.
    if (autoplay) player.BeforeFrame();
    world.Step(1.0f / 60.0f);
  }
}

bool GameWindow::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step(1);
  }
  // The final step has not been checked yet: with maxFrames 1 the loop tests, steps once, and this
  // test sees the result.
  return done();
}

GameState GameWindow::State() const { return GameManager::Instance()->GameState(); }

Image GameWindow::Render() {
  gpu.platform.PumpEvents(world.GetInput());
  const glm::ivec2 size = gpu.platform.DrawableSize();
  gpu.renderer.RenderFrame(world, size.x, size.y);
  if (m_Imgui) m_Imgui->Frame();
  // Captured before the swap, because swapping leaves the back buffer's contents undefined.
  Image img = Capture(gpu);
  gpu.platform.SwapBuffers();
  return img;
}

Image GameWindow::Render(const std::string& name) {
  Image img = Render();
  SaveForReview(img, name);
  return img;
}

void GameWindow::SetDebugPanelOpen(bool open) {
  if (!open) {
    // The layer goes before the window because its panel callback dereferences m_Debug. Closing an
    // already closed panel does nothing.
    if (m_Imgui) m_Imgui->Shutdown();
    m_Imgui.reset();
    m_Debug.reset();
    return;
  }
  if (m_Imgui) return;
  m_Imgui = std::make_unique<engine::ImGuiLayer>();
  if (!m_Imgui->Init(gpu.platform, std::string(testutil::FontsDir()) + "/DejaVuSans.ttf")) {
    engine::Log::Error("the debug panel's ImGui layer did not start");
    m_Imgui.reset();
    return;
  }
  m_Debug = std::make_unique<DebugWindow>();
  m_Debug->Toggle();
  m_Imgui->visible = true;
  m_Imgui->panels.push_back([this] { m_Debug->Draw(); });
  // ImGui sizes a new window from its contents over its first frames.
  Render();
  Render();
}

engine::UiRect GameWindow::ScreenRectOf(const std::string& name) {
  engine::GameObject* obj = world.Find(name);
  if (!obj || !obj->ActiveInHierarchy()) return {};
  const auto* rect = obj->GetComponent<engine::RectTransform>();
  return rect ? rect->ScreenRect() : engine::UiRect{};
}

engine::UiRect GameWindow::ButtonRect(const std::string& name) {
  auto* ui = world.GetSubsystem<engine::UiSystem>();
  engine::GameObject* obj = world.Find(name);
  EXPECT_NE(obj, nullptr) << name;
  if (!obj || !ui) return {};
  const engine::UiRect r = obj->GetComponent<engine::RectTransform>()->ScreenRect();
  engine::Button* hit = ui->ButtonAt(r.Center());
  // Comparing the hit with the object itself catches another button lying over this one.
  EXPECT_TRUE(hit && &hit->Object() == obj) << "a tap on the centre of " << name << " reaches it";
  return r;
}

bool GameWindow::Tap(const std::string& name) {
  auto* ui = world.GetSubsystem<engine::UiSystem>();
  return ui && ui->TapButton(name);
}

bool Whiteish(glm::ivec3 c) { return c.x > 225 && c.y > 225 && c.z > 225; }
// Green must lead both other channels by more than 40, so a pale (200, 220, 200) fails while (100,
// 160, 110) passes.
bool Greenish(glm::ivec3 c) { return c.y > 150 && c.y > c.x + 40 && c.y > c.z + 40; }
bool Reddish(glm::ivec3 c) { return c.x > 170 && c.x > c.y + 60 && c.x > c.z + 60; }

int CountIn(const Image& img, const engine::UiRect& r, bool (*pred)(glm::ivec3)) {
  // The far edges are summed before truncation: x 10.6 with width 5.6 ends at 16, not 15.
  return img.CountWhere(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                        static_cast<int>(r.y + r.height), pred);
}

}  // namespace rendertest
