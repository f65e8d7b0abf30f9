// A release with nothing under the aim marker throws nothing, and says so: a red crossed ring
// flashes where the marker was and is gone a third of a second later. A release onto a carrier
// shows no such cue.
#include <gtest/gtest.h>

#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/world.h"
#include "gameplay/game_rig.h"
#include "gameplay/player_controller.h"

namespace {

using gameplay::GameRig;

TEST(SceneNoTargetTest, AReleaseOverNothingFlashesACueWhereTheMarkerWasAndThrowsNothing) {
  GameRig rig;
  rig.UseFixtureLevels({"PassLevel"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  engine::World& world = rig.World();

  // Up and to the right, where the only carrier is not.
  const size_t mark = rig.TraceMark();
  rig.Press(rig.AimOrigin());
  rig.Step();
  rig.MoveTo(rig.AimOrigin() + glm::vec2(80.0f, 30.0f));
  rig.Step(4);
  ASSERT_FALSE(player.m_IfTargetPossible);
  const glm::vec3 ring = rig.PlayerChild("Marker/Ring")->GetTransform().Position();
  EXPECT_EQ(world.Find("NoTargetCue"), nullptr);
  rig.Release();
  rig.Step();
  EXPECT_TRUE(rig.Events("throw", mark).empty());
  engine::GameObject* cue = world.Find("NoTargetCue");
  ASSERT_NE(cue, nullptr) << "the release is answered";
  EXPECT_LT(glm::length(cue->GetTransform().Position() - ring), 0.5f) << "where the marker was";
  std::vector<engine::MeshRenderer*> parts;
  cue->GetComponentsInChildren<engine::MeshRenderer>(parts);
  ASSERT_FALSE(parts.empty());
  for (const engine::MeshRenderer* r : parts) {
    EXPECT_GT(r->Color.r, 0.8f);
    EXPECT_LT(r->Color.g, 0.5f) << "in red";
  }
  rig.Step(24);  // 0.4 s
  EXPECT_EQ(world.Find("NoTargetCue"), nullptr) << "and gone";

  // A release onto the carrier is a jump, with no cue.
  ASSERT_TRUE(rig.AimAndRelease("Carrier1"));
  rig.Step();
  EXPECT_EQ(world.Find("NoTargetCue"), nullptr);
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

}  // namespace
