// The render scale: the 3D scene drawn at a fraction of the window and stretched over it, while
// the world's texts, the overlay meshes and the canvas stay at the window's pixels.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "headless_world.h"
#include "render_fixture.h"

namespace {

using rendertest::AddCamera;
using rendertest::AddMesh;
using rendertest::Image;

bool Reddish(glm::ivec3 c) { return c.r > 150 && c.r > c.g + 60 && c.r > c.b + 60; }
bool Whiteish(glm::ivec3 c) { return c.r > 225 && c.g > 225 && c.b > 225; }

// A small level-like view: ground, a red box right of the centre, a green overlay ring left of
// it, a white world text over a flat dark backdrop, and a canvas grating of one-pixel lines.
struct ScaleScene {
  HeadlessWorld world;
  engine::Camera* cam = nullptr;
  glm::vec3 box{1.2f, 0.5f, 0.0f};
  glm::vec3 ring{-1.2f, 0.5f, 0.0f};
  glm::vec3 label{0.0f, 2.6f, 1.0f};

  ScaleScene() {
    cam = AddCamera(world, {0.0f, 2.0f, -6.0f}, {0.0f, 1.0f, 0.0f});
    AddMesh(world, "plane", {0.0f, 0.0f, 0.0f}, {30.0f, 1.0f, 30.0f}, {0.55f, 0.6f, 0.85f, 1.0f});
    AddMesh(world, "box", box, {1.0f, 1.0f, 1.0f}, {0.95f, 0.1f, 0.1f, 1.0f});
    AddMesh(world, "box", label + glm::vec3(0.0f, 0.0f, 0.3f), {4.0f, 1.2f, 0.1f}, {0.1f, 0.1f, 0.15f, 1.0f}, "unlit");
    AddMesh(world, "ring", ring, {0.8f, 0.8f, 0.8f}, {0.1f, 0.9f, 0.2f, 1.0f}, "unlit")->Overlay = true;
    engine::GameObject* t = world.CreateObject("Label");
    t->GetTransform().SetPosition(label);
    auto* text = t->AddComponent<engine::TextMesh>();
    text->Text = "x1.5";
    text->FontSize = 0.6f;
    text->ShadowColor.a = 0.0f;
  }
  glm::ivec2 Screen(glm::vec3 p) const {
    const glm::vec3 s = cam->WorldToScreenPoint(p, rendertest::kWidth, rendertest::kHeight);
    return {static_cast<int>(s.x), static_cast<int>(s.y)};
  }
};

constexpr int kGrating[4] = {20, 900, 120, 940};  // x0, y0, x1, y1: alternate one-pixel columns

Image RenderAt(rendertest::Gpu& gpu, ScaleScene& scene, float scale) {
  gpu.renderer.SetRenderScale(scale);
  gpu.renderer.overlays.push_back([](engine::Canvas2D& c) {
    for (int x = kGrating[0]; x < kGrating[2]; x += 2)
      c.DrawRect({static_cast<float>(x), static_cast<float>(kGrating[1]), 1.0f, static_cast<float>(kGrating[3] - kGrating[1])},
                 {1.0f, 1.0f, 0.0f, 1.0f});
  });
  Image img = rendertest::RenderWorld(gpu, scene.world);
  gpu.renderer.overlays.clear();
  gpu.renderer.SetRenderScale(1.0f);
  return img;
}

TEST(RenderScale, TheSceneIsTheSamePictureStretchedAndTextAndUiStaySharp) {
  REQUIRE_GPU(gpu);
  ScaleScene scene;
  const Image full = RenderAt(*gpu, scene, 1.0f);
  for (float scale : {0.5f, 0.75f}) {
    SCOPED_TRACE(scale);
    const Image scaled = RenderAt(*gpu, scene, scale);
    rendertest::SaveForReview(scaled, "render_scale_" + std::to_string(static_cast<int>(scale * 100)));
    ASSERT_EQ(scaled.width, full.width);
    ASSERT_EQ(scaled.height, full.height);
    // The same picture: only pixels along edges move, and the box stays right of the centre.
    const int moved = scaled.CountDifferent(full, 0, 0, full.width, full.height);
    EXPECT_LT(moved, full.width * full.height / 50) << "pixels off by more than 24 in a channel";
    const glm::ivec2 box = scene.Screen(scene.box);
    EXPECT_GT(box.x, rendertest::kWidth / 2);
    EXPECT_TRUE(Reddish(scaled.Pixel(box.x, box.y))) << "the box at " << box.x << "," << box.y;
    // The overlay ring is drawn over the whole window, where the scene's camera puts it.
    const glm::ivec2 ring = scene.Screen(scene.ring);
    EXPECT_EQ(scaled.CountDifferent(full, ring.x - 60, ring.y - 60, ring.x + 60, ring.y + 60, 40), 0);
    // The canvas and the world's text are drawn at the window's pixels: a grating of one-pixel
    // lines and the glyphs over a flat backdrop are the same, pixel for pixel.
    int lines = 0;
    for (int x = kGrating[0]; x < kGrating[2]; x += 2) lines += scaled.CountDifferent(full, x, kGrating[1], x + 1, kGrating[3], 0);
    EXPECT_EQ(lines, 0) << "pixels of the one-pixel lines that differ";
    const glm::ivec2 label = scene.Screen(scene.label);
    EXPECT_GT(full.CountWhere(label.x - 50, label.y - 15, label.x + 50, label.y + 15, Whiteish), 100) << "the label shows";
    EXPECT_EQ(scaled.CountDifferent(full, label.x - 50, label.y - 15, label.x + 50, label.y + 15, 2), 0);
  }
  // Back at 1 the frame is drawn as before, straight into the window.
  const Image again = RenderAt(*gpu, scene, 1.0f);
  EXPECT_EQ(again.rgb, full.rgb);
}

TEST(RenderScale, OutOfRangeValuesAreClamped) {
  engine::GlRenderer renderer;
  const std::pair<float, float> cases[] = {{0.8f, 0.8f}, {0.0f, engine::GlRenderer::kMinRenderScale}, {-3.0f, engine::GlRenderer::kMinRenderScale},
                                           {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                                           {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const auto& [given, kept] : cases) {
    renderer.SetRenderScale(given);
    EXPECT_EQ(renderer.RenderScale(), kept) << given;
  }
}

}  // namespace
