// A translucent layer over the whole window (a panel's dimming) is not blended over the frame:
// everything under it is drawn dimmed instead. The picture must be the one the blend gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "headless_world.h"
#include "render_fixture.h"

namespace {

using rendertest::Image;

constexpr glm::vec4 kDim{0.05f, 0.08f, 0.15f, 0.45f};  // the game's panels' colour
constexpr glm::vec4 kButton{0.22f, 0.78f, 0.36f, 1.0f};
constexpr float kButtonSize = 120.0f;

// The typical level view, with a bright far box in the fog (fog and dimming must each be applied
// once) and, when `layerHeight` > 0, a canvas over the HUD with a dimming layer of that height
// from the bottom and a button drawn after it.
struct DimScene {
  HeadlessWorld world;
  explicit DimScene(float layerHeight) {
    rendertest::BuildTypicalScene(world, 200);
    rendertest::AddMesh(world, "box", {22.0f, 6.0f, 95.0f}, {16.0f, 12.0f, 4.0f}, {1.0f, 0.95f, 0.2f, 1.0f});
    if (layerHeight <= 0.0f) return;
    engine::GameObject* canvas = world.CreateObject("Panel");
    canvas->AddComponent<engine::Canvas>()->ScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    const auto element = [&](glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 size, glm::vec4 color) {
      engine::GameObject* o = world.CreateObject("ui", &canvas->GetTransform());
      auto* rt = o->AddComponent<engine::RectTransform>();
      rt->AnchorMin = anchorMin;
      rt->AnchorMax = anchorMax;
      rt->Pivot = {0.5f, 0.0f};
      rt->SizeDelta = size;
      o->AddComponent<engine::Image>()->Color = color;
    };
    const float tall = layerHeight / static_cast<float>(rendertest::kHeight);
    element({0.0f, 0.0f}, {1.0f, tall}, {0.0f, 0.0f}, kDim);
    element({0.5f, 0.0f}, {0.5f, 0.0f}, {kButtonSize, kButtonSize}, kButton);
  }
};

int Byte(float v) { return static_cast<int>(std::lround(v * 255.0f)); }

// `under` with the layer blended over its rows below `rows` (bottom-up), in whole bytes as the
// canvas takes the layer's colour.
glm::ivec3 Blended(glm::ivec3 under, int y, int rows) {
  if (y >= rows) return under;
  const float a = static_cast<float>(Byte(kDim.a)) / 255.0f;
  const glm::vec3 layer(Byte(kDim.r), Byte(kDim.g), Byte(kDim.b));
  const glm::vec3 v = glm::vec3(under) * (1.0f - a) + layer * a;
  return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)), static_cast<int>(std::lround(v.z))};
}

TEST(DimmingLayer, LooksAsIfBlendedOverAllUnderItAndNotOverWhatComesAfter) {
  REQUIRE_GPU(gpu);
  DimScene plain(0.0f);
  const Image under = rendertest::RenderWorld(*gpu, plain.world);
  // The whole window (left out and folded into what it covers), and one that leaves the top
  // rows (blended as drawn).
  for (const int rows : {rendertest::kHeight, rendertest::kHeight - 100}) {
    SCOPED_TRACE(rows);
    DimScene dimmed(static_cast<float>(rows));
    const Image img = rendertest::RenderWorld(*gpu, dimmed.world);
    rendertest::SaveForReview(img, "dimming_layer_" + std::to_string(rows));
    int off = 0, worst = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const bool button = std::abs(static_cast<float>(x) - 0.5f * static_cast<float>(img.width)) < 0.5f * kButtonSize + 1.0f &&
                            static_cast<float>(y) < kButtonSize + 1.0f;
        if (button) continue;
        const int delta = rendertest::MaxChannelDelta(img.Pixel(x, y), Blended(under.Pixel(x, y), y, rows));
        worst = std::max(worst, delta);
        off += delta > 1 ? 1 : 0;
      }
    // Rounding once instead of twice: a level of 255, two where blends were stacked.
    EXPECT_LE(worst, 2);
    EXPECT_LT(off, img.width * img.height / 200) << "pixels off by 2";
    // What the UI draws after the layer is not dimmed.
    EXPECT_EQ(img.Pixel(img.width / 2, static_cast<int>(kButtonSize / 2)), glm::ivec3(Byte(kButton.r), Byte(kButton.g), Byte(kButton.b)));
  }
}

}  // namespace
