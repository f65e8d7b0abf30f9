// Canvas scaling and rectangle layout on the portrait shapes the game runs on, and the point
// conversions the panels use to fly one element onto another.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ui_test_world.h"

namespace {

using engine::CanvasScaleMode;
using engine::UiRect;
using uitest::RectDef;
using uitest::UiWorld;

struct Screen {
  const char* name;
  int width;
  int height;
};
// 3:4 tablet, 9:16 reference phone, 9:21 tall phone.
const Screen kScreens[] = {{"3:4", 1200, 1600}, {"9:16", 1080, 1920}, {"9:21", 1080, 2520}};

void ExpectRectNear(const UiRect& got, const UiRect& want, const std::string& what) {
  constexpr float kTol = 1e-3f;
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
  EXPECT_NEAR(got.width, want.width, kTol) << what;
  EXPECT_NEAR(got.height, want.height, kTol) << what;
}

TEST(CanvasScale, FactorForEachModeAndShape) {
  struct Case {
    glm::vec2 screen;
    // Expand takes the smaller of the two screen-to-reference ratios: for 1200x1600 they are 1.11
    // and 0.833, so 0.833 wins and the whole reference area fits.
    CanvasScaleMode mode;
    // Weight between the width ratio at 0 and the height ratio at 1. For 2160x1920 the ratios are
    // 2 and 1, and 0.5 gives 2^0.5 * 1^0.5 = 1.414. Rows of the other modes just pass 0.
    float match;
    float want;
  };
  const glm::vec2 ref{1080, 1920};
  const Case cases[] = {
      {{1080, 1920}, CanvasScaleMode::Expand, 0, 1.0f},
      {{1200, 1600}, CanvasScaleMode::Expand, 0, 1600.0f / 1920.0f},  // height limits
      {{1080, 2520}, CanvasScaleMode::Expand, 0, 1.0f},               // width limits
      {{540, 960}, CanvasScaleMode::Expand, 0, 0.5f},
      {{2160, 1920}, CanvasScaleMode::MatchWidthOrHeight, 0.0f, 2.0f},
      {{2160, 1920}, CanvasScaleMode::MatchWidthOrHeight, 1.0f, 1.0f},
      {{2160, 1920}, CanvasScaleMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},  // halfway in log space
      {{2160, 1920}, CanvasScaleMode::MatchWidthOrHeight, 7.0f, 1.0f},             // clamped to height
      {{2160, 1920}, CanvasScaleMode::ConstantPixelSize, 0, 1.0f},
      {{0, 0}, CanvasScaleMode::Expand, 0, 1.0f},  // no screen yet: no division by zero
  };
  for (const Case& c : cases)
    EXPECT_NEAR(engine::CanvasScaleFactor(ref, c.screen, c.mode, c.match), c.want, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " mode " << static_cast<int>(c.mode) << " match " << c.match;
}

TEST(CanvasScale, DefaultKeepsTheWholeReferenceAreaOnEveryPortraitShape) {
  for (const Screen& s : kScreens) {
    UiWorld ui(s.width, s.height);
    // The size is in canvas units, screen pixels divided by the scale factor: 1200x1600 at 0.833
    // gives 1440x1920.
    const glm::vec2 size = ui.canvas->Size();
    EXPECT_GE(size.x, 1080.0f - 1e-3f) << s.name;
    EXPECT_GE(size.y, 1920.0f - 1e-3f) << s.name;
    // One axis matches the reference exactly: nothing is shrunk more than needed.
    EXPECT_TRUE(std::abs(size.x - 1080.0f) < 1e-3f || std::abs(size.y - 1920.0f) < 1e-3f) << s.name;
  }
}

// Each element is described twice: by its anchors and pivot (what the layout computes from),
// and by where its edges must land (W, H = screen pixels, k = pixels per canvas unit).
struct LayoutCase {
  const char* name;
  // Order of the braces: lower anchor, upper anchor, pivot, position, size. The size is added to
  // the span between the anchors, so -40 on a fully stretched axis means 40 units narrower than
  // the parent, and with both anchors on one point it is the size itself.
  RectDef def;
  const char* parent;  // "" = the canvas
  glm::vec2 scale;
  // y grows upwards, so the header's lower edge is H - 170 * k: 50 units down plus its height of
  // 120. On 1200x1600, k is 0.833 and the rectangle is {350, 1458.3, 500, 100}.
  std::function<UiRect(float W, float H, float k)> want;
};

TEST(RectLayout, AnchorsAndPivotsOnThreeScreenShapes) {
  const std::vector<LayoutCase> cases = {
      {"header: top centre, 50 below the top", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {600, 120}}, "", {1, 1},
       [](float W, float H, float k) { return UiRect{W / 2 - 300 * k, H - 170 * k, 600 * k, 120 * k}; }},
      {"bottom bar: stretched, 20 in from each side", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-40, 200}}, "", {1, 1},
       [](float W, float, float k) { return UiRect{20 * k, 30 * k, W - 40 * k, 200 * k}; }},
      {"corner: bottom right, 20 in", {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {150, 150}}, "", {1, 1},
       [](float W, float, float k) { return UiRect{W - 170 * k, 20 * k, 150 * k, 150 * k}; }},
      {"full screen", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "", {1, 1},
       [](float W, float H, float) { return UiRect{0, 0, W, H}; }},
      {"pivot at its bottom-left corner on the centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}}, "",
       {1, 1}, [](float W, float H, float k) { return UiRect{W / 2, H / 2, 200 * k, 100 * k}; }},
      {"inside the header, 10 in, scaled 0.5 about its centre", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}},
       "header", {0.5f, 0.5f},
       [](float W, float H, float k) {
         // The header spans 50 to 170 units below the top, so its middle is at 110. The child is
         // 600 - 20 by 120 - 20 units, halved by its scale to 290 by 50, and so its edges lie 145
         // and 25 from the middle.
         const glm::vec2 centre{W / 2, H - 110 * k};  // the header's centre
         return UiRect{centre.x - 145 * k, centre.y - 25 * k, 290 * k, 50 * k};
       }},
  };
  for (const Screen& s : kScreens) {
    UiWorld ui(s.width, s.height);
    const float k = ui.canvas->ScaleFactor();
    std::vector<engine::RectTransform*> made;
    for (const LayoutCase& c : cases) {
      engine::GameObject* parent = *c.parent ? ui.world.Find(c.parent) : nullptr;
      // The object's name is the part before the colon, which is how a later case finds "header"
      // as its parent; a parent therefore has to come before its children in the list. Without a
      // colon, find gives npos and the whole text is used.
      engine::RectTransform* rt = ui.Rect(std::string(c.name).substr(0, std::string(c.name).find(':')), c.def, parent);
      rt->GetTransform().SetLocalScale({c.scale, 1.0f});
      made.push_back(rt);
    }
    for (size_t i = 0; i < cases.size(); ++i)
      ExpectRectNear(engine::UiSystem::ScreenRectOf(*made[i]),
                     cases[i].want(static_cast<float>(s.width), static_cast<float>(s.height), k),
                     std::string(s.name) + " " + cases[i].name);
  }
}

TEST(RectLayout, LocalRectStartsAtMinusPivotTimesSizeAndPointsRoundTrip) {
  UiWorld ui(1200, 1600);
  engine::RectTransform* parent = ui.Rect("Parent", {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {400, 300}});
  parent->GetTransform().SetLocalScale({1.5f, 1.5f, 1.0f});
  engine::RectTransform* rt = ui.Rect("Child", {{0, 0}, {0, 0}, {0.25f, 0.75f}, {100, 80}, {120, 60}}, &parent->Object());

  const UiRect local = rt->Rect();
  // Local space has its origin at the pivot, so the lower left corner is at (-30, -45).
  EXPECT_FLOAT_EQ(local.x, -0.25f * 120);
  EXPECT_FLOAT_EQ(local.y, -0.75f * 60);
  EXPECT_FLOAT_EQ(local.width, 120);
  EXPECT_FLOAT_EQ(local.height, 60);

  // The world position is the pivot on the screen: local point (0, 0).
  const glm::vec2 pivot = glm::vec2(rt->WorldPosition());
  EXPECT_NEAR(glm::length(rt->ScreenToLocalPoint(pivot)), 0.0f, 1e-4f);
  const UiRect screen = rt->ScreenRect();
  EXPECT_NEAR(pivot.x, screen.x + 0.25f * screen.width, 1e-3f);
  EXPECT_NEAR(pivot.y, screen.y + 0.75f * screen.height, 1e-3f);
  // The last point lies far outside the rectangle: the conversions are not clamped to it.
  for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(17, -3), glm::vec2(-250, 600)}) {
    const glm::vec2 back = rt->ScreenToLocalPoint(rt->LocalToScreenPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
  // A local unit spans canvas scale x parent scale pixels.
  EXPECT_NEAR(screen.width, 120 * ui.canvas->ScaleFactor() * 1.5f, 1e-3f);
}

TEST(RectLayout, ShrunkToZeroScaleStaysFinite) {
  UiWorld ui(1080, 1920);
  engine::RectTransform* rt = ui.Rect("Box", {});
  // With no extent in x and y the local-to-screen mapping has no inverse, yet the result must not
  // turn into infinity or NaN, and the hit test has to say no.
  rt->GetTransform().SetLocalScale({0, 0, 1});
  const glm::vec2 p = rt->ScreenToLocalPoint({10, 10});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_FALSE(rt->ContainsScreenPoint({10, 10}));
}

// The conversion the play panel uses to fly a dollar sign onto the coin counter: the anchored
// position that puts `to`'s pivot on the screen position of `from`'s pivot.
glm::vec2 SwitchToUIRect(const engine::RectTransform& from, const engine::RectTransform& to) {
  const UiRect fr = from.Rect();
  // Rect starts at minus pivot times size, so this sum is zero: a width of 260 with pivot 1 gives
  // 260 - 260. The same goes for offsetTo.
  const glm::vec2 offsetFrom(fr.width * from.Pivot.x + fr.x, fr.height * from.Pivot.y + fr.y);
  const glm::vec2 screenPoint = glm::vec2(from.WorldPosition()) + offsetFrom;
  const glm::vec2 localPoint = to.ScreenToLocalPoint(screenPoint);
  const UiRect tr = to.Rect();
  const glm::vec2 offsetTo(tr.width * to.Pivot.x + tr.x, tr.height * to.Pivot.y + tr.y);
  // localPoint is the distance the pivot still has to travel. Adding it to the current position
  // counts on a local scale of 1 for `to`, as in the tests below: only then are its local units
  // those of its parent, in which AnchoredPosition is given.
  return to.AnchoredPosition + localPoint - offsetTo;
}

TEST(RectConversion, SameRectGivesItsOwnAnchoredPosition) {
  for (const Screen& s : kScreens) {
    UiWorld ui(s.width, s.height);
    engine::RectTransform* group = ui.Rect("Group", {{0, 1}, {0, 1}, {0, 1}, {30, -30}, {500, 400}});
    group->GetTransform().SetLocalScale({0.8f, 0.8f, 1});
    const RectDef defs[] = {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {12, -7}, {100, 100}},
                              {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {150, 80}},
                              {{0, 0}, {1, 1}, {0.2f, 0.9f}, {5, 5}, {-10, -10}}};
    for (const RectDef& def : defs) {
      engine::RectTransform* rt = ui.Rect("Item", def, &group->Object());
      // A rect's own pivot is local point (0, 0), so nothing is added to the position, whatever
      // its anchors, its pivot or the group's scale of 0.8.
      const glm::vec2 got = SwitchToUIRect(*rt, *rt);
      EXPECT_NEAR(got.x, def.position.x, 1e-3f) << s.name;
      EXPECT_NEAR(got.y, def.position.y, 1e-3f) << s.name;
    }
  }
}

TEST(RectConversion, PutsTheMovingRectOnTheTargetUnderAnotherParent) {
  for (const Screen& s : kScreens) {
    UiWorld ui(s.width, s.height);
    engine::RectTransform* top = ui.Rect("Top", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}});
    engine::RectTransform* coins = ui.Rect("Coins", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-40, 0}, {260, 90}}, &top->Object());
    engine::RectTransform* dollars = ui.Rect("Dollars", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 300}, {400, 400}});
    dollars->GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    engine::RectTransform* sign = ui.Rect("Sign", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {64, 64}},
                                          &dollars->Object());

    // On the 1080x1920 screen the coins' pivot is at (1040, 1820) and the sign's at (555, 630).
    // Divided by the parent's scale of 1.5, the gap is (323.3, 793.3); adding the old position
    // (10, 20) gives (333.3, 813.3).
    sign->AnchoredPosition = SwitchToUIRect(*coins, *sign);
    // World positions are pivots, so the sign's centre ends up on the middle of the coins' right
    // edge.
    const glm::vec3 want = coins->WorldPosition();
    const glm::vec3 got = sign->WorldPosition();
    EXPECT_NEAR(got.x, want.x, 1e-2f) << s.name;
    EXPECT_NEAR(got.y, want.y, 1e-2f) << s.name;
  }
}

}  // namespace
