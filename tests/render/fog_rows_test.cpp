// The rows where a big box is drawn without fog: no point of the box at or beyond the fog's start
// may land in them (the fog would be cut off there), and for ground seen from above the bound
// stays within a few rows of the fog's real edge (else the fog is paid on pixels that have none).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/internal/fog_rows.h"

namespace {

struct Case {
  std::string name;
  glm::vec3 eye, target;
  glm::vec3 centre, half;
  bool tight;  // ground seen from above: the bound must also be close
};

constexpr int kWidth = 540, kHeight = 960;
constexpr float kStart = 150.0f;

TEST(FogRows, NoFoggedPointFallsInTheFogFreeRowsAndGroundKeepsATightBound) {
  const Case cases[] = {
      // The level's track and meadow from the play camera (a little above and behind, pitched
      // down): all the far ground is above the view axis.
      {"track from the play camera", {0, 6, -8}, {0, 0, 12}, {0, -0.5f, 70}, {6, 0.5f, 80}, true},
      {"meadow from the play camera", {0, 6, -8}, {0, 0, 12}, {-46, -0.06f, 70}, {40, 0.01f, 110}, true},
      // Level camera: the horizon in the picture, far ground below the view axis.
      {"meadow seen level", {0, 2, -8}, {0, 2, 30}, {46, -0.06f, 70}, {40, 0.01f, 110}, true},
      // Steeply down on wide ground: its lowest fogged point is off the screen to the side, so
      // the bound is safe but loose.
      {"steep look down", {0, 60, -20}, {0, 0, 40}, {0, -0.5f, 120}, {30, 0.5f, 120}, false},
      // Tall pieces and boxes beside the eye reach above and below it at the fog's depth.
      {"tall wall", {0, 6, -8}, {0, 0, 12}, {10, 20, 160}, {30, 30, 5}, false},
      {"camera inside the box", {0, 0, 0}, {0, 0, 10}, {0, 0, 100}, {50, 50, 200}, false},
      {"looking up at a slab", {0, 0, 0}, {0, 10, 20}, {0, 40, 150}, {60, 2, 60}, false},
  };
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), static_cast<float>(kWidth) / kHeight, 0.3f, 300.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::mat4 view = glm::lookAtLH(c.eye, c.target, glm::vec3(0, 1, 0));
    const int rows = engine::FogFreeRows(view, proj, kHeight, kStart, c.centre, c.half);
    ASSERT_GE(rows, 0);
    ASSERT_LE(rows, kHeight);
    // Every point of a fine grid through the box at or beyond the start, drawn on the screen.
    constexpr int n = 40;
    float lowestOnScreen = 1e9f;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j)
        for (int k = 0; k <= n; ++k) {
          const glm::vec3 t = glm::vec3(i, j, k) / static_cast<float>(n) * 2.0f - 1.0f;
          const glm::vec3 p = c.centre + c.half * t;
          const glm::vec4 v = view * glm::vec4(p, 1.0f);
          if (v.z < kStart) continue;
          const glm::vec4 clip = proj * v;
          const glm::vec2 ndc = glm::vec2(clip) / clip.w;
          if (std::abs(ndc.x) > 1.0f || std::abs(ndc.y) > 1.0f) continue;
          const float windowY = (ndc.y + 1.0f) * 0.5f * kHeight;  // pixels from the bottom
          lowestOnScreen = std::min(lowestOnScreen, windowY);
          ASSERT_GE(windowY, static_cast<float>(rows)) << "a fogged point at " << p.x << ", " << p.y << ", " << p.z;
        }
    if (c.tight) {
      ASSERT_LT(lowestOnScreen, 1e8f) << "the case shows no fogged ground";
      EXPECT_GE(static_cast<float>(rows), lowestOnScreen - 4.0f);
    }
  }
}

TEST(FogRows, ABoxWhollyBeforeTheFogIsFogFreeOnEveryRow) {
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 300.0f);
  const glm::mat4 view = glm::lookAtLH(glm::vec3(0, 6, -8), glm::vec3(0, 0, 12), glm::vec3(0, 1, 0));
  EXPECT_EQ(engine::FogFreeRows(view, proj, kHeight, kStart, {0, -0.5f, 40}, {40, 0.5f, 45}), kHeight);
}

}  // namespace
