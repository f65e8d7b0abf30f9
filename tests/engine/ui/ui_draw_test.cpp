// The draw list the renderer consumes: order, pixels, colours with opacity, fills, text runs,
// and world-space canvases.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/mesh_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/internal/rich_text.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_test_world.h"
#include "test_world.h"

namespace {

using engine::ImageFillDirection;
using engine::UiDrawKind;
using engine::UiRect;
using uitest::RectDef;
using uitest::UiWorld;

// Builds small scenes, asks the UI system for its draw list and compares each item with numbers
// worked out by hand. Screen-space tests go through UiWorld, whose canvas units are scaled to
// pixels, while the last test sets up its own camera and world-space canvas. The rich text test
// calls the parser directly, and the label tests then see its runs inside text items.
// CollectDrawList is called again after a change with no frame step between, so edits to elements
// must show up in the next list at once.
TEST(UiDrawList, PlainItemsInHierarchyOrderInPixels) {
  UiWorld ui(1200, 1600);  // 5/6 pixel per canvas unit
  const float k = 1600.0f / 1920.0f;
  // Anchors from 0 to 1 with zero size stretch the panel over its parent, which gives the full
  // 1200x1600 rectangle expected below.
  engine::RectTransform* panel = ui.Rect("Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* bg = panel->Object().AddComponent<engine::Image>();
  bg->Sprite = "rounded";
  bg->CornerRadius = 24;
  bg->Color = {0, 0, 0, 0.5f};
  bg->Opacity = 0.5f;
  // Anchor and pivot are both at the top edge, so the offset of -100 puts the title's top 100
  // units below the top of the screen.
  engine::RectTransform* title = ui.Rect("Title", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {800, 150}}, &panel->Object());
  auto* label = title->Object().AddComponent<engine::Label>();
  label->Text = "LEVEL 07";
  label->FontSize = 90;
  label->Bold = true;
  label->Alignment = engine::TextAlignment::Top;
  engine::RectTransform* hidden = ui.Rect("Hidden", {}, &panel->Object());
  hidden->Object().AddComponent<engine::Image>();
  hidden->Object().SetActive(false);
  engine::RectTransform* off = ui.Rect("Off", {}, &panel->Object());
  off->Object().AddComponent<engine::Image>()->SetEnabled(false);
  // Anchored and pivoted at the top right corner: the right edge lies 30 units inside the screen,
  // at 1200 - 25 = 1175 pixels.
  engine::RectTransform* gear = ui.Rect("Gear", {{1, 1}, {1, 1}, {1, 1}, {-30, -30}, {120, 120}});
  gear->Object().AddComponent<engine::Image>()->Sprite = "icon:gear";

  const engine::UiDrawList list = ui.Ui().CollectDrawList();
  // An assert rather than an expect, because the checks below index items 0 to 2.
  ASSERT_EQ(list.size(), 3u) << "inactive objects and disabled components draw nothing";

  EXPECT_EQ(list[0].kind, UiDrawKind::Image);
  EXPECT_EQ(list[0].shape, "rounded");
  EXPECT_EQ(list[0].rect, (UiRect{0, 0, 1200, 1600}));
  EXPECT_FLOAT_EQ(list[0].color.a, 0.25f) << "colour alpha times opacity";
  EXPECT_NEAR(list[0].cornerRadius, 24 * k, 1e-4f);
  EXPECT_EQ(list[0].source, panel->Object().Handle());

  EXPECT_EQ(list[1].kind, UiDrawKind::Text);
  EXPECT_EQ(list[1].text, "LEVEL 07");
  // 90 units * 5/6 = 75 pixels.
  EXPECT_NEAR(list[1].fontPixelSize, 90 * k, 1e-3f);
  EXPECT_TRUE(list[1].bold);
  EXPECT_EQ(list[1].alignment, engine::TextAlignment::Top);
  // y grows upwards, so the top edge is y + height: 1600 - 83.3 = 1516.7.
  EXPECT_NEAR(list[1].rect.y + list[1].rect.height, 1600 - 100 * k, 1e-3f);
  ASSERT_EQ(list[1].runs.size(), 1u);
  EXPECT_NEAR(list[1].runs[0].pixelSize, 90 * k, 1e-3f);

  EXPECT_EQ(list[2].shape, "icon:gear");
  EXPECT_NEAR(list[2].rect.x + list[2].rect.width, 1200 - 30 * k, 1e-3f);

  // Scaling an element (a pulse tween on its transform) scales its font in pixels too.
  title->GetTransform().SetLocalScale({1.2f, 1.2f, 1});
  EXPECT_NEAR(ui.Ui().CollectDrawList()[1].fontPixelSize, 90 * k * 1.2f, 1e-3f);
}

TEST(UiDrawList, FillBarClipsInItsDirection) {
  struct Case {
    ImageFillDirection dir;
    UiRect want;  // of a 400x100 bar at (100, 200)
  };
  // A quarter of the bar is 100 wide or 25 high. The part kept sits at the side where filling
  // starts, so right-to-left begins at 500 - 100 = 400 and top-to-bottom at 300 - 25 = 275, with y
  // upwards.
  const Case cases[] = {{ImageFillDirection::LeftToRight, {100, 200, 100, 100}},
                        {ImageFillDirection::RightToLeft, {400, 200, 100, 100}},
                        {ImageFillDirection::BottomToTop, {100, 200, 400, 25}},
                        {ImageFillDirection::TopToBottom, {100, 275, 400, 25}}};
  for (const Case& c : cases) {
    // At this size one canvas unit is one pixel, so the bar's numbers can be compared without
    // scaling.
    UiWorld ui(1080, 1920);
    engine::RectTransform* bar = ui.Rect("Bar", {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 100}});
    auto* img = bar->Object().AddComponent<engine::Image>();
    img->FillAmount = 0.25f;
    img->FillDirection = c.dir;
    const engine::UiDrawList list = ui.Ui().CollectDrawList();
    ASSERT_EQ(list.size(), 1u);
    // The rectangle does not shrink with the fill; the visible part is carried by the clip alone.
    EXPECT_EQ(list[0].rect, (UiRect{100, 200, 400, 100})) << "the full bar, for the sliced borders";
    EXPECT_EQ(list[0].clip, c.want) << static_cast<int>(c.dir);
    EXPECT_FLOAT_EQ(list[0].fill, 0.25f);

    img->FillAmount = 0.0f;
    EXPECT_TRUE(ui.Ui().CollectDrawList().empty()) << "an empty bar draws nothing";
    img->FillAmount = 7.0f;
    // The rectangle from the earlier list still serves as the full bar, since the fill amount does
    // not change it.
    EXPECT_EQ(ui.Ui().CollectDrawList()[0].clip, list[0].rect) << "fill is clamped to full";
  }
}

TEST(RichText, TagsBecomeStyledRunsAndAnythingElseStaysText) {
  const engine::RichTextStyle base{.color = {1, 1, 1, 1}, .size = 40, .bold = false, .italic = false};
  struct Run {
    std::string text;
    float size;
    bool bold;
    glm::vec4 color;
  };
  // The alpha byte 80 is hexadecimal: 128 of 255, about 0.502.
  const glm::vec4 white{1, 1, 1, 1}, red{1, 0, 0, 1}, halfGreen{0, 1, 0, 128.0f / 255.0f};
  struct Case {
    const char* in;
    std::vector<Run> want;
  };
  // A size in percent is relative to the base, so 50% of 40 is 20, while a plain 60 replaces it.
  // Tags around no text make no run. A tag that is unknown, malformed or closes nothing stays in
  // the text, and so does the closing tag of a refused opening one.
  const std::vector<Case> cases = {
      {"LEVEL 01", {{"LEVEL 01", 40, false, white}}},
      {"<b>WIN</b> x2", {{"WIN", 40, true, white}, {" x2", 40, false, white}}},
      {"<color=#FF0000>$<size=50%>5</size></color>!",
       {{"$", 40, false, red}, {"5", 20, false, red}, {"!", 40, false, white}}},
      {"<color=#00FF0080>ok</color>", {{"ok", 40, false, halfGreen}}},
      {"<size=60>A</size><b></b>B", {{"A", 60, false, white}, {"B", 40, false, white}}},
      {"a < b > c", {{"a < b > c", 40, false, white}}},
      {"</b>x<blink>y", {{"</b>x<blink>y", 40, false, white}}},
      {"<color=#12>z</color>", {{"<color=#12>z</color>", 40, false, white}}},  // bad colour: shown as written
      {"<b>unclosed", {{"unclosed", 40, true, white}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto runs = engine::ParseRichText(c.in, base);
    // The counts must agree before the loop may index both lists.
    ASSERT_EQ(runs.size(), c.want.size()) << c.in;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.want[i].text) << c.in;
      EXPECT_FLOAT_EQ(runs[i].pixelSize, c.want[i].size) << c.in;
      EXPECT_EQ(runs[i].bold, c.want[i].bold) << c.in;
      EXPECT_EQ(runs[i].color, c.want[i].color) << c.in;
    }
  }
  // With false as the third argument tags are not interpreted, and the whole string comes back as
  // one run.
  const auto raw = engine::ParseRichText("<b>x</b>", base, false);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].text, "<b>x</b>");
}

TEST(UiDrawList, LabelOpacityReachesEveryRun) {
  UiWorld ui(1080, 1920);
  auto* label = ui.Rect("Text", {})->Object().AddComponent<engine::Label>();
  label->Text = "<color=#FF0000>A</color>B";
  label->Opacity = 0.5f;
  engine::UiDrawList list = ui.Ui().CollectDrawList();
  ASSERT_EQ(list.size(), 1u);
  // The item's text is the joined runs with the tags removed.
  EXPECT_EQ(list[0].text, "AB");
  ASSERT_EQ(list[0].runs.size(), 2u);
  // The colour tag sets red without an alpha of its own, so this run is dimmed by the label's
  // opacity just like the untagged one.
  EXPECT_FLOAT_EQ(list[0].runs[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(list[0].runs[1].color.a, 0.5f);
  label->Opacity = 0.0f;
  // A fully transparent label is left out of the list rather than sent with zero alpha.
  EXPECT_TRUE(ui.Ui().CollectDrawList().empty());
}

TEST(UiDrawList, WorldSpaceCanvasIsProjectedThroughTheCamera) {
  testutil::TestWorld w;
  w.GetInput().screen = {1080, 1920, 160};
  auto* camObj = w.CreateObject("MainCamera");
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->FieldOfView = 60;
  // The camera looks along +z from the origin.
  auto* textObj = w.CreateObject("Floating");
  textObj->GetTransform().SetPosition({0, 0, 10});
  textObj->GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 100 canvas units = 1 m
  auto* canvas = textObj->AddComponent<engine::Canvas>();
  canvas->RenderMode = engine::CanvasRenderMode::WorldSpace;
  auto* rt = textObj->AddComponent<engine::RectTransform>();
  rt->SizeDelta = {200, 100};
  auto* label = textObj->AddComponent<engine::Label>();
  label->Text = "+10";
  label->FontSize = 50;
  auto& ui = *w.GetSubsystem<engine::UiSystem>();

  engine::UiDrawList near = ui.CollectDrawList();
  ASSERT_EQ(near.size(), 1u);
  // The object lies on the camera's axis, so it lands in the middle of the 1080x1920 screen.
  EXPECT_NEAR(near[0].rect.Center().x, 540, 1e-2f);
  EXPECT_NEAR(near[0].rect.Center().y, 960, 1e-2f);
  EXPECT_NEAR(near[0].depth, 10, 1e-4f);
  // At 10 m with a 60 degree lens the screen spans 2 * 10 * tan(30) metres vertically.
  const float pixelsPerMetre = 1920 / (2 * 10 * std::tan(glm::radians(30.0f)));
  // 50 units at scale 0.01 are 0.5 m. The screen spans about 11.55 m at this distance, so a metre
  // is about 166.3 pixels and the font about 83.1.
  EXPECT_NEAR(near[0].fontPixelSize, 0.5f * pixelsPerMetre, 1e-2f);

  textObj->GetTransform().SetPosition({0, 0, 20});
  EXPECT_NEAR(ui.CollectDrawList()[0].fontPixelSize, near[0].fontPixelSize / 2, 1e-2f) << "twice as far, half the size";
  textObj->GetTransform().SetPosition({0, 0, -5});
  EXPECT_TRUE(ui.CollectDrawList().empty()) << "behind the camera";
  EXPECT_EQ(ui.ButtonAt({540, 960}), nullptr);
}

}  // namespace
