// 2D drawing: shapes with their edges, every vector icon inside its box, partial fills, and the
// UI draw list of a real canvas drawn where the UI system says.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/internal/vector_icons.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "headless_world.h"
#include "render_fixture.h"

namespace {

using rendertest::Image;

// The channel sum runs to 765, so a pixel counts as lit from about a sixth of full white: grey 40
// sums to 120 and is not lit, grey 41 is.
bool Lit(glm::ivec3 c) { return c.r + c.g + c.b > 120; }

// Draws with `draw` over a black screen and returns the frame.
Image DrawOnBlack(rendertest::Gpu& gpu, const std::function<void(engine::Canvas2D&)>& draw) {
  HeadlessWorld world;
  // The stored callback refers to draw, which may end with this call, so the list is cleared
  // before returning. A callback left behind would run in the next render with a dead reference.
  gpu.renderer.overlays.push_back([&](engine::Canvas2D& c) {
    c.DrawRect({0.0f, 0.0f, static_cast<float>(rendertest::kWidth), static_cast<float>(rendertest::kHeight)}, {0, 0, 0, 1});
    draw(c);
  });
  Image img = rendertest::RenderWorld(gpu, world);
  gpu.renderer.overlays.clear();
  return img;
}

TEST(Canvas2D, RoundedRectanglesAndCirclesHaveTheirShape) {
  REQUIRE_GPU(gpu);
  const Image img = DrawOnBlack(*gpu, [](engine::Canvas2D& c) {
    c.DrawRect({100.0f, 100.0f, 200.0f, 100.0f}, glm::vec4(1.0f), 30.0f);
    c.DrawCircle({270.0f, 500.0f}, 80.0f, glm::vec4(1.0f));
    c.DrawRectOutline({100.0f, 700.0f, 300.0f, 150.0f}, glm::vec4(1.0f), 6.0f, 20.0f);
  });
  rendertest::SaveForReview(img, "canvas_shapes");
  EXPECT_TRUE(Lit(img.Pixel(200, 150)));
  // The corner's circle is centred at (130, 130) with radius 30, and this point is 28 away on both
  // axes, about 39.6 in all.
  EXPECT_FALSE(Lit(img.Pixel(102, 102))) << "the corner is rounded off";
  EXPECT_TRUE(Lit(img.Pixel(102, 150))) << "the straight edge is not";
  EXPECT_TRUE(Lit(img.Pixel(270, 500 + 78)));
  // 60 on each axis is about 84.9 from the centre, just beyond the radius of 80, while the point
  // above, at 78, is just within it.
  EXPECT_FALSE(Lit(img.Pixel(270 + 60, 500 + 60))) << "outside the circle";
  EXPECT_TRUE(Lit(img.Pixel(103, 775))) << "outline stroke";
  EXPECT_FALSE(Lit(img.Pixel(250, 775))) << "an outline is hollow";
  // Antialiased edges: some in-between shades along the circle.
  int partial = 0;
  // The window takes in the whole circle, 190 to 350 in x and 420 to 580 in y, with at least 5
  // pixels to spare. The circle's edge is about 503 pixels long, so a hard edge with no in-between
  // shades fails by a wide margin.
  for (int x = 185; x < 360; ++x)
    for (int y = 415; y < 590; ++y) {
      const int v = img.Pixel(x, y).r;
      partial += v > 30 && v < 220 ? 1 : 0;
    }
  EXPECT_GT(partial, 100);
}

// A clip cuts every kind of quad drawn under it (shapes, polygons, text) and nothing once reset,
// also when clipped and unclipped quads alternate within one batch.
TEST(Canvas2D, AClipCutsWhatIsDrawnUnderItAndOnlyThat) {
  REQUIRE_GPU(gpu);
  // Its edge at x = 270 runs through the middle of each shape below, so each has a part to keep
  // and a part to lose.
  const engine::UiRect clip{0.0f, 0.0f, 270.0f, 960.0f};  // the left half
  const auto draw = [](engine::Canvas2D& c) {
    c.DrawCircle({270.0f, 150.0f}, 80.0f, glm::vec4(1.0f));
    c.DrawConvexPolygon({{190.0f, 300.0f}, {350.0f, 300.0f}, {350.0f, 420.0f}, {190.0f, 420.0f}}, glm::vec4(1.0f));
    c.DrawText("MMMM", {270.0f, 550.0f}, 80.0f, glm::vec4(1.0f), engine::TextAlignment::Center, true);
  };
  const Image img = DrawOnBlack(*gpu, [&](engine::Canvas2D& c) {
    c.SetClip(clip);
    draw(c);
    c.ResetClip();
    c.DrawCircle({270.0f, 800.0f}, 80.0f, glm::vec4(1.0f));
  });
  rendertest::SaveForReview(img, "canvas_clip");
  // One row through each shape: circle, polygon, text. The two windows keep a pixel clear of x =
  // 270, leaving the edge itself unjudged.
  for (const int y : {150, 360, 550}) {
    SCOPED_TRACE(y);
    EXPECT_GT(img.CountWhere(200, y - 20, 269, y + 20, Lit), 200) << "left of the clip's edge";
    EXPECT_EQ(img.CountWhere(271, y - 40, 400, y + 40, Lit), 0) << "right of it";
  }
  // This window lies wholly inside the circle, its far corner about 72.8 from the centre, so
  // roughly 2400 pixels are lit. A clip still in force would cut them all.
  EXPECT_GT(img.CountWhere(280, 780, 340, 820, Lit), 1000) << "after the reset the whole circle";
}

// A sharp rectangle on whole pixels, drawn by the plain fill program, covers what the rounded-box
// program draws for it, over anything.
TEST(Canvas2D, SharpRectanglesOnWholePixelsDrawWhatTheRoundedBoxDraws) {
  REQUIRE_GPU(gpu);
  // Partly transparent, so a pixel filled twice or blended differently shows up as another shade.
  const glm::vec4 dim(0.05f, 0.08f, 0.15f, 0.45f);
  const auto backdrop = [](engine::Canvas2D& c) {
    c.DrawRect({0.0f, 0.0f, 270.0f, 960.0f}, {0.9f, 0.6f, 0.2f, 1.0f});  // something to blend over
    c.DrawCircle({400.0f, 300.0f}, 90.0f, {0.2f, 0.7f, 0.9f, 1.0f});
  };
  const Image plain = DrawOnBlack(*gpu, [&](engine::Canvas2D& c) {
    backdrop(c);
    c.DrawRect({0.0f, 0.0f, 540.0f, 960.0f}, dim);
    c.DrawRect({60.0f, 500.0f, 300.0f, 120.0f}, dim);
    c.DrawRect({-40.0f, 800.0f, 100.0f, 400.0f}, dim);  // partly off the screen
  });
  const Image rounded = DrawOnBlack(*gpu, [&](engine::Canvas2D& c) {
    backdrop(c);
    c.DrawRect({0.0f, 0.0f, 540.0f, 960.0f}, dim, 1e-4f);  // a corner radius takes the general path
    c.DrawRect({60.0f, 500.0f, 300.0f, 120.0f}, dim, 1e-4f);
    c.DrawRect({-40.0f, 800.0f, 100.0f, 400.0f}, dim, 1e-4f);
  });
  EXPECT_EQ(plain.CountDifferent(rounded, 0, 0, rendertest::kWidth, rendertest::kHeight, 1), 0);
  // Two frames with no rectangles at all would also match, so this asks that more than half of the
  // 36000 pixels in the middle one differ from the bare backdrop.
  EXPECT_GT(plain.CountDifferent(DrawOnBlack(*gpu, backdrop), 60, 500, 360, 620, 4), 300 * 120 / 2) << "the rectangles show";
}

TEST(Canvas2D, EveryIconDrawsInsideItsBox) {
  REQUIRE_GPU(gpu);
  const auto& names = engine::VectorIconNames();
  constexpr int kCell = 120;
  constexpr int kIcon = 96;
  // Four icons to a row, each row 120 lower in y: icon 0 sits at (20, 780), icon 5 at (140, 660).
  // Seven rows fit above y = 0, so the grid holds 28 icons.
  const auto cellOf = [&](size_t i) { return glm::ivec2(static_cast<int>(i % 4) * kCell + 20, 900 - static_cast<int>(i / 4 + 1) * kCell); };
  engine::LogCapture cap;
  const Image img = DrawOnBlack(*gpu, [&](engine::Canvas2D& c) {
    for (size_t i = 0; i < names.size(); ++i) {
      const glm::ivec2 at = cellOf(i);
      c.DrawIcon(names[i], {static_cast<float>(at.x), static_cast<float>(at.y), kIcon, kIcon}, glm::vec4(1.0f));
    }
  });
  rendertest::SaveForReview(img, "icons");
  EXPECT_TRUE(cap.Errors().empty());
  ASSERT_GE(names.size(), 6u);
  int total = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const glm::ivec2 at = cellOf(i);
    const int lit = img.CountWhere(at.x, at.y, at.x + kIcon, at.y + kIcon, Lit);
    // Out of 9216 pixels this wants more than 768 and fewer than 8294, which rules out both a
    // nearly blank icon and a solid block.
    EXPECT_GT(lit, kIcon * kIcon / 12) << names[i];
    EXPECT_LT(lit, kIcon * kIcon * 9 / 10) << names[i];
    // One pixel wider on each side for soft edges. The 24 pixel gap between boxes keeps the
    // widened windows apart, so no pixel counts twice, and the total equals the whole frame's
    // count unless something is lit elsewhere.
    total += img.CountWhere(at.x - 1, at.y - 1, at.x + kIcon + 1, at.y + kIcon + 1, Lit);
  }
  EXPECT_EQ(img.CountWhere(0, 0, img.width, img.height, Lit), total) << "an icon strays out of its box";
}

TEST(Canvas2D, UnknownIconsAndSpritesAreReportedOnceAndStillDrawn) {
  REQUIRE_GPU(gpu);
  engine::LogCapture cap;
  const Image img = DrawOnBlack(*gpu, [](engine::Canvas2D& c) {
    for (int i = 0; i < 3; ++i) c.DrawIcon("unicorn", {200.0f, 400.0f, 100.0f, 100.0f}, glm::vec4(1.0f));
  });
  EXPECT_EQ(cap.Errors().size(), 1u);
  EXPECT_TRUE(Lit(img.Pixel(250, 450)));
}

engine::RectTransform* Element(engine::World& world, engine::GameObject* parent, glm::vec2 pos, glm::vec2 size) {
  engine::GameObject* o = world.CreateObject("e", &parent->GetTransform());
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->AnchoredPosition = pos;
  rt->SizeDelta = size;
  return rt;
}

TEST(Canvas2D, UiDrawListIsDrawnWhereTheUiSystemLaysItOut) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  // The layout works from this size, so it must match the frame for ScreenRect to give positions
  // in the image.
  world.GetInput().screen = {rendertest::kWidth, rendertest::kHeight, 160.0f};
  engine::GameObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* panel = Element(world, canvas, {0.0f, 300.0f}, {800.0f, 300.0f});
  auto* bg = panel->Object().AddComponent<engine::Image>();
  bg->Sprite = "rounded";
  bg->CornerRadius = 40.0f;
  bg->Color = {0.9f, 0.2f, 0.3f, 1.0f};
  auto* bar = Element(world, canvas, {0.0f, -200.0f}, {800.0f, 80.0f});
  auto* fill = bar->Object().AddComponent<engine::Image>();
  fill->FillAmount = 0.25f;
  fill->Color = {0.2f, 0.9f, 0.3f, 1.0f};
  auto* title = Element(world, canvas, {0.0f, 300.0f}, {800.0f, 200.0f});
  auto* label = title->Object().AddComponent<engine::Label>();
  label->Text = "<b>LEVEL</b> <color=#FFD23F>PASSED</color>";
  label->FontSize = 90.0f;
  label->Color = {1.0f, 1.0f, 1.0f, 1.0f};

  const Image img = rendertest::RenderWorld(*gpu, world);
  rendertest::SaveForReview(img, "ui_draw_list");
  const engine::UiRect panelRect = panel->ScreenRect();
  const engine::UiRect barRect = bar->ScreenRect();
  const auto at = [&](float fx, float fy, const engine::UiRect& r) { return img.Pixel(glm::vec2(r.x + r.width * fx, r.y + r.height * fy)); };
  // The background is the pale sky colour (no camera), the panel red, the bar green.
  EXPECT_LT(at(0.05f, 0.5f, panelRect).g, 80) << "panel";
  // In canvas units this is (4, 3) from the corner, about 51.6 from the centre of the 40 unit
  // rounding, so outside it.
  EXPECT_GT(at(0.005f, 0.01f, panelRect).g, 180) << "its rounded corner shows the background";
  EXPECT_LT(at(0.1f, 0.5f, barRect).r, 80) << "the filled quarter of the bar";
  EXPECT_GT(at(0.3f, 0.5f, barRect).r, 180) << "the empty rest";
  // The label's text: white and yellow pixels inside the panel.
  const int yellow = img.CountWhere(static_cast<int>(panelRect.x), static_cast<int>(panelRect.y), static_cast<int>(panelRect.x + panelRect.width),
                                    static_cast<int>(panelRect.y + panelRect.height),
                                    [](glm::ivec3 c) { return c.r > 230 && c.g > 190 && c.b < 110; });
  // Blue keeps the two counts apart: the label's yellow has 63, under the 110 above, while white
  // needs more than 235.
  const int white = img.CountWhere(static_cast<int>(panelRect.x), static_cast<int>(panelRect.y), static_cast<int>(panelRect.x + panelRect.width),
                                   static_cast<int>(panelRect.y + panelRect.height), [](glm::ivec3 c) { return c.r > 235 && c.g > 235 && c.b > 235; });
  EXPECT_GT(yellow, 400);
  EXPECT_GT(white, 400);
}

}  // namespace
