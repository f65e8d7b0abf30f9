// The low-money warning over the rider: it starts flashing 3 s into a drain and fades out when
// she jumps on.
#include <gtest/gtest.h>

#include "engine/graphics/text_mesh.h"
#include "engine/scene/world.h"
#include "game_rig.h"
#include "gameplay/player_controller.h"

namespace {

using gameplay::GameRig;

float SignAlpha(PlayerController& player) {
  return player.m_Exclamation->GetComponentInChildren<engine::TextMesh>(true)->Color.a;
}

TEST(SceneWarningTest, TheSignFlashesFromThreeSecondsIntoADrainAndFadesOnAJump) {
  GameRig rig;
  rig.UseFixtureLevels({"PitRide"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  rig.Step(60);  // 1 s into the first carrier's drain
  EXPECT_EQ(SignAlpha(player), 0.0f) << "no warning before half the wallet is gone";
  float brightest = 0.0f;
  float first = 0.0f;  // the sign's opacity on the first frame it shows
  for (int i = 0; i < 150; ++i) {  // to 3.5 s
    rig.Step();
    if (first == 0.0f) first = SignAlpha(player);
    brightest = std::max(brightest, SignAlpha(player));
  }
  EXPECT_GT(brightest, 0.5f) << "the sign flashes once the drain passes 3 s";
  EXPECT_GT(first, 0.95f) << "it starts whole, not as a faint sign fading in";
  ASSERT_TRUE(rig.JumpOnto("Carrier2"));
  rig.Step(12);  // the fade-out takes 0.1 s
  EXPECT_EQ(SignAlpha(player), 0.0f) << "a jump resets the warning";
}

}  // namespace
