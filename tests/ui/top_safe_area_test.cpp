// The HUD along the top keeps clear of a tall phone's status bar and notch: on screens at least
// twice as tall as wide it comes down, on taller ones (a notch) further, and on a 9:16 phone it
// stays where it was authored.
#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/game_rig.h"

namespace {

using gameplay::GameRig;

float TopGap(GameRig& rig, const char* name) {
  const engine::UiRect r = rig.World().Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
  return static_cast<float>(rig.World().GetInput().screen.height) - (r.y + r.height);
}

TEST(TopSafeAreaTest, TheTopBarComesDownOnTallScreensOnly) {
  struct Row {
    int width, height;
    float gap;  // pixels above the gear and the coins (1080 wide: one pixel per canvas unit)
  };
  const Row rows[] = {
      {1080, 1920, 40.0f},         // 9:16
      {1080, 2160, 40.0f + 60.0f},   // 1:2, tall
      {1080, 2340, 40.0f + 110.0f},  // 9:19.5, a notch
      {1080, 2520, 40.0f + 110.0f},  // 9:21
      {1536, 2048, 40.0f * 2048.0f / 1920.0f},  // 3:4 tablet: the canvas is height-bound
  };
  GameRig rig;
  rig.UseFixtureLevels({"PassLevel"});
  ASSERT_TRUE(rig.Launch());
  for (const Row& r : rows) {
    rig.World().GetInput().screen.width = r.width;
    rig.World().GetInput().screen.height = r.height;
    rig.Step();
    for (const char* name : {"SettingsButton", "Coins"}) EXPECT_NEAR(TopGap(rig, name), r.gap, 0.5f) << name << " at " << r.width << "x" << r.height;
  }
}

}  // namespace
