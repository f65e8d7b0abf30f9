// Every moment of the game tour (game_tour.h) on every screen shape a player may have: 9:16,
// 3:4, 9:21 phones and tablets and a landscape window. At each moment nothing of the UI leaves
// the screen (images, and text as the renderer lays it out); the debug panel fits below the top
// bar; the menu's title stays clear of the finish arch. At the moments that show them, the
// pixels that matter: the progress bar fills, the confetti is bright over the level-passed
// panel's dimmed backdrop, and a toggle that is off looks different from one that is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_window.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/render/text_layout.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game_tour.h"
#include "game_window.h"

namespace {

using rendertest::CountIn;
using rendertest::GameWindow;
using rendertest::Image;

struct Shape {
  int width, height;
};
constexpr Shape kShapes[] = {{540, 960}, {1080, 1920}, {768, 1024}, {1080, 2520}, {900, 600}};

std::string Where(const Shape& s, const std::string& moment) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + " " + moment;
}

bool Inside(const engine::UiRect& r, float width, float height) {
  constexpr float kSlack = 1.0f;  // pixels of rounding
  return r.x >= -kSlack && r.y >= -kSlack && r.x + r.width <= width + kSlack && r.y + r.height <= height + kSlack;
}

// Everything the UI draws stays on the screen: each image's area, and each text block as the
// renderer wraps and places it.
void ExpectNothingClipped(GameWindow& game, const Shape& s, const std::string& moment) {
  const auto* ui = game.world.GetSubsystem<engine::UiSystem>();
  ASSERT_NE(ui, nullptr);
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  for (const engine::UiDrawItem& item : ui->CollectDrawList()) {
    const engine::GameObject* source = engine::Ref<engine::GameObject>::FromId(game.world.Handles(), item.source).Get();
    const std::string name = source ? source->Name() : "?";
    if (item.kind == engine::UiDrawKind::Image) {
      EXPECT_TRUE(Inside(item.clip, w, h)) << Where(s, moment) << ": the image " << name << " leaves the screen";
    } else if (item.kind == engine::UiDrawKind::Text && !item.text.empty()) {
      const engine::TextLayout layout = engine::LayoutText(game.gpu.renderer.Fonts(), item.runs, {item.rect, item.alignment, true});
      const engine::UiRect block{layout.origin.x, layout.origin.y, layout.size.x, layout.size.y};
      EXPECT_TRUE(Inside(block, w, h)) << Where(s, moment) << ": \"" << item.text << "\" (" << name << ") leaves the screen";
    }
  }
}

// The bottom of the top bar (the lowest of the level label, the progress bar and the coins), in
// pixels from the top of the screen.
float TopBarBottom(GameWindow& game, float height) {
  float lowest = height;
  const engine::Transform& panel = game.world.Find("PlayPanel")->GetTransform();
  for (const char* name : {"Level", "Progress", "Coins"})
    if (const engine::Transform* part = panel.Find(name))
      lowest = std::min(lowest, part->Object().GetComponent<engine::RectTransform>()->ScreenRect().y);
  return height - lowest;
}

void ExpectDebugPanelFits(GameWindow& game, const Shape& s) {
  const DebugWindow* panel = game.DebugPanel();
  ASSERT_NE(panel, nullptr);
  const DebugWindow::Placement& p = panel->LastPlacement();
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  EXPECT_TRUE(Inside({p.x, h - p.y - p.height, p.width, p.height}, w, h)) << Where(s, "debug panel") << ": off the screen";
  EXPECT_LE(p.rowsRight, p.x + p.width) << Where(s, "debug panel") << ": a row is cut off at the right";
  EXPECT_GE(p.y, TopBarBottom(game, h)) << Where(s, "debug panel") << ": it covers the top bar";
  EXPECT_GE(p.height, 0.25f * std::min(w, h)) << Where(s, "debug panel") << ": too small for the screen";
}

// The screen rectangle of the finish arch (its banner and poles) as the main camera draws it.
engine::UiRect ArchOnScreen(GameWindow& game, const Shape& s) {
  glm::vec2 lo(1e9f), hi(-1e9f);
  const engine::Camera* cam = engine::Camera::MainCamera(game.world);
  for (const char* part : {"Banner", "PoleL", "PoleR"}) {
    const engine::GameObject* obj = game.world.Find(part);
    if (!cam || !obj) continue;
    const glm::mat4& m = obj->GetTransform().LocalToWorld();
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
      const glm::vec3 q = cam->WorldToScreenPoint(glm::vec3(m * glm::vec4(local, 1.0f)), s.width, s.height);
      lo = glm::min(lo, glm::vec2(q));
      hi = glm::max(hi, glm::vec2(q));
    }
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The menu's title and level label are written in the sky, clear of the finish arch.
void ExpectTitleClearOfTheArch(GameWindow& game, const Shape& s) {
  const engine::UiRect arch = ArchOnScreen(game, s);
  ASSERT_GT(arch.width, 0.0f);
  const auto* ui = game.world.GetSubsystem<engine::UiSystem>();
  for (const engine::UiDrawItem& item : ui->CollectDrawList()) {
    const engine::GameObject* source = engine::Ref<engine::GameObject>::FromId(game.world.Handles(), item.source).Get();
    if (item.kind != engine::UiDrawKind::Text || !source || (source->Name() != "Title" && source->Name() != "LevelText")) continue;
    const engine::TextLayout layout = engine::LayoutText(game.gpu.renderer.Fonts(), item.runs, {item.rect, item.alignment, true});
    EXPECT_FALSE(Overlap({layout.origin.x, layout.origin.y, layout.size.x, layout.size.y}, arch))
        << Where(s, "menu") << ": \"" << item.text << "\" is written over the finish arch";
  }
}

bool Vivid(glm::ivec3 c) {
  const int hi = std::max(c.x, std::max(c.y, c.z)), lo = std::min(c.x, std::min(c.y, c.z));
  return hi > 190 && hi - lo > 110;
}

// Pixels of the frame that are vivid outside the panel's own coloured parts.
int VividOutside(const Image& img, GameWindow& game, const std::vector<std::string>& parts) {
  std::vector<engine::UiRect> skip;
  for (const std::string& name : parts) skip.push_back(game.ScreenRectOf(name));
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      if (std::any_of(skip.begin(), skip.end(), [&](const engine::UiRect& r) { return r.Contains(p); })) continue;
      n += Vivid(img.Pixel(x, y)) ? 1 : 0;
    }
  return n;
}

glm::vec3 MeanColour(const Image& img, const engine::UiRect& r) {
  glm::vec3 sum(0.0f);
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      sum += glm::vec3(img.Pixel(x, y));
      ++n;
    }
  return n > 0 ? sum / static_cast<float>(n) : sum;
}

TEST(GameScreens, EveryMomentFitsEveryScreenShapeAndShowsWhatMatters) {
  REQUIRE_GPU(gpu);
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(Where(s, ""));
    ASSERT_TRUE(gpu->platform.SetWindowSize(s.width, s.height));
    GameWindow game(*gpu);
    ASSERT_TRUE(game.loaded);
    game.Render();  // the first frames after a resize still have the old size
    game.Render();
    ASSERT_EQ(gpu->platform.DrawableSize(), glm::ivec2(s.width, s.height)) << "the X screen is too small";
    const float area = static_cast<float>(s.width * s.height);
    int barAtLanding = -1;
    std::vector<std::string> shot;
    const auto missed = rendertest::TourTheGame(game, [&](const std::string& moment) {
      shot.push_back(moment);
      const Image img = game.Render();
      ExpectNothingClipped(game, s, moment);
      if (moment == "debug_panel") ExpectDebugPanelFits(game, s);
      if (moment == "menu") ExpectTitleClearOfTheArch(game, s);
      if (moment == "landing" || moment == "finish") {
        const engine::UiRect bar = game.ScreenRectOf("Progress");
        const int filled = CountIn(img, bar, rendertest::Greenish);
        if (moment == "landing") {
          barAtLanding = filled;
          EXPECT_LT(static_cast<float>(filled), 0.5f * bar.width * bar.height) << Where(s, moment) << ": the bar is barely begun";
        } else {
          EXPECT_GT(static_cast<float>(filled), 0.7f * bar.width * bar.height) << Where(s, moment) << ": the bar is full at the finish";
          EXPECT_GT(filled, barAtLanding) << Where(s, moment);
        }
      }
      if (moment == "level_passed") {
        const int vivid = VividOutside(img, game, {"Completed", "Reward", "ContinueButton", "SettingsButton"});
        EXPECT_GT(static_cast<float>(vivid), 0.004f * area) << Where(s, moment) << ": the confetti is bright over the dimmed backdrop";
      }
      if (moment == "settings") {
        // A fresh install has sound on and vibration off.
        const glm::vec3 on = MeanColour(img, game.ScreenRectOf("SoundToggle"));
        const glm::vec3 off = MeanColour(img, game.ScreenRectOf("VibrationToggle"));
        const glm::vec3 d = glm::abs(on - off);
        EXPECT_GT(std::max(d.x, std::max(d.y, d.z)), 40.0f) << Where(s, moment) << ": the toggle that is off looks like the one that is on";
      }
    });
    EXPECT_TRUE(missed.empty()) << Where(s, missed.empty() ? "" : missed.front()) << " was never reached";
    EXPECT_EQ(shot, rendertest::TourMoments());
  }
  ASSERT_TRUE(gpu->platform.SetWindowSize(rendertest::kWidth, rendertest::kHeight));
}

}  // namespace
