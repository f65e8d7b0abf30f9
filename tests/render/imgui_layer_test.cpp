// The debug panel backend: ImGui on the GL ES 3 context draws the frame-time readout and the
// panels only while they are shown, and a shown panel keeps the pointer from the game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <imgui.h>

#include "headless_world.h"
#include "engine/platform/sdl/imgui_layer.h"
#include "render_fixture.h"
#include "render_paths.h"

namespace {

TEST(ImGuiLayer, DrawsPanelsOnlyWhenShownAndTakesThePointerOverThem) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  // The baseline is taken before the layer exists, so later differences come from the layer alone.
  const rendertest::Image plain = rendertest::RenderWorld(*gpu, world);
  engine::ImGuiLayer layer;
  ASSERT_TRUE(layer.Init(gpu->platform, std::string(testutil::FontsDir()) + "/DejaVuSans.ttf"));
  int panelRuns = 0;
  layer.panels.push_back([&] {
    ++panelRuns;
    // A fixed place and size let the pixel checks below know where the panel must be.
    ImGui::SetNextWindowPos(ImVec2(20, 300));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("Debug options");
    ImGui::Text("Level");
    ImGui::Button("Pass level");
    ImGui::End();
  });
  const auto frame = [&] {
    gpu->platform.PumpEvents(world.GetInput());
    const glm::ivec2 size = gpu->platform.DrawableSize();
    gpu->renderer.RenderFrame(world, size.x, size.y);
    layer.Frame();
    rendertest::Image img = rendertest::Capture(*gpu);
    gpu->platform.SwapBuffers();
    return img;
  };
  const rendertest::Image hidden = frame();
  EXPECT_EQ(panelRuns, 0);
  EXPECT_EQ(hidden.CountDifferent(plain, 0, 0, hidden.width, hidden.height), 0) << "nothing drawn while hidden";

  layer.visible = true;
  frame();
  const rendertest::Image shown = frame();
  rendertest::SaveForReview(shown, "imgui_panel");
  // One run for each of the two shown frames, and none from the hidden one.
  EXPECT_EQ(panelRuns, 2);
  // ImGui measures y down from the top while image rows count up from the bottom, so 300..600
  // becomes rows 360..660. More than half of the panel's 120000 pixels must differ.
  EXPECT_GT(shown.CountDifferent(plain, 20, 960 - 600, 420, 960 - 300), 400 * 300 / 2) << "the panel";
  EXPECT_GT(shown.CountDifferent(plain, 0, 0, 200, 60), 200) << "the frame-time readout in the bottom-left corner";

  // A press over the panel stays with ImGui; one beside it reaches the game.
  SDL_Event down{};
  // The pointer moves over the panel and frames run before the press, because ImGui decides
  // whether it wants the mouse from the hover state worked out when a frame starts.
  down.type = SDL_MOUSEMOTION;
  down.motion.x = 200;
  down.motion.y = 450;
  SDL_PushEvent(&down);
  frame();
  frame();
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 200;
  down.button.y = 450;
  SDL_PushEvent(&down);
  world.GetInput().BeginFrame();
  gpu->platform.PumpEvents(world.GetInput());
  // Pumped events show in Pressed() only after the next BeginFrame.
  world.GetInput().BeginFrame();
  EXPECT_FALSE(world.GetInput().Pressed());
  layer.visible = false;
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&up);
  gpu->platform.PumpEvents(world.GetInput());
  layer.Shutdown();
  down.button.y = 800;
  SDL_PushEvent(&down);
  gpu->platform.PumpEvents(world.GetInput());
  world.GetInput().BeginFrame();
  EXPECT_TRUE(world.GetInput().Pressed()) << "without the layer every press is the game's";
  // Lifts the button again so the shared platform is not left with a held pointer.
  up.button.y = 800;
  SDL_PushEvent(&up);
  gpu->platform.PumpEvents(world.GetInput());
}

}  // namespace
