// Riding in the real game scene: a carrier falling under the player, a pit that takes a rider
// who stays on, a missed jump, and the finish line crossed in the air.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/game_rig.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"

namespace {

using gameplay::GameRig;

engine::Animator* AnimatorOf(engine::GameObject& obj) { return obj.GetComponentInChildren<engine::Animator>(true); }

TEST(SceneRideTest, CarrierFallingUnderHerEndsTheAimAndSetsFallButSheCanJumpOn) {
  GameRig rig;
  rig.UseFixtureLevels({"PitRide"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  ASSERT_TRUE(rig.JumpOnto("Carrier1"));
  engine::GameObject& ridden = rig.Carrier("Carrier1")->Object();
  engine::Animator* rider = player.GetAnimator();
  EXPECT_FALSE(rider->GetBool("Fall"));

  // Ride on towards the pit and start an aim just before her carrier's probe reaches it.
  ASSERT_TRUE(rig.StepUntil([&] { return player.GetTransform().Position().z >= 15.0f; }, 200));
  ASSERT_FALSE(AnimatorOf(ridden)->GetBool("Fall")) << "the aim must begin before the fall";
  rig.Press(rig.AimOrigin());
  rig.Step();
  rig.MoveTo(rig.AimOrigin() + glm::vec2(-60.0f, 80.0f));
  ASSERT_TRUE(rig.StepUntil(
      [&] {
        // The aim holds the game in slow motion until the carrier falls.
        const bool falling = AnimatorOf(ridden)->GetBool("Fall");
        if (!falling) {
          EXPECT_EQ(rig.World().GetTime().TimeScale(), 0.15f);
        }
        return falling;
      },
      300))
      << "the ridden carrier never reached the pit";

  // He falls freely; she is told, and her aim ends at once.
  auto* body = ridden.GetComponent<engine::Rigidbody>();
  EXPECT_FALSE(body->IsKinematic);
  EXPECT_TRUE(body->UseGravity);
  EXPECT_FALSE(ridden.GetComponent<engine::BoxCollider>()->Enabled());
  EXPECT_TRUE(rider->GetBool("Fall"));
  EXPECT_FALSE(player.m_InputStarted);
  EXPECT_FALSE(player.m_IfTargetPossible);
  EXPECT_EQ(rig.World().GetTime().TimeScale(), 1.0f);
  EXPECT_EQ(rig.World().GetTime().FixedDeltaTime(), 0.02f);
  // Still riding him: her holder follows his falling shoulders; the release throws nothing.
  EXPECT_EQ(player.LastChild(), &ridden);
  rig.Release();
  rig.Step(20);
  EXPECT_EQ(rig.Events("throw").size(), 1u) << "only the jump onto Carrier1";
  EXPECT_EQ(player.LastChild(), &ridden);
  EXPECT_LT(rig.PlayerChild("RiderHolder")->GetTransform().LocalPosition().y, -0.3f);
  EXPECT_EQ(rig.State(), GameState::Playing);

  // She aims again and jumps on to the next carrier; the fall flag stays until the next reset.
  ASSERT_TRUE(rig.JumpOnto("Carrier2"));
  EXPECT_EQ(player.LastChild(), &rig.Carrier("Carrier2")->Object());
  EXPECT_TRUE(rider->GetBool("Fall"));
  EXPECT_EQ(ridden.GetTransform().Parent(), &rig.Manager().CurrentLevel->GetTransform()) << "the fallen carrier is left behind";
  rig.Step(30);
  EXPECT_EQ(rig.State(), GameState::Playing);
  EXPECT_TRUE(rig.Events("death").empty());

  // With the flag still set she hops off at the finish, walks on and passes the level.
  ASSERT_TRUE(rig.StepUntilState(GameState::LevelPassed, 900)) << "the fall pose held her at the finish";
  EXPECT_TRUE(rider->GetBool("Walk"));
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

// The floor holds the carriers' feet and nothing reaches up from the kill volume under it: riding
// over it is safe. A pit swallows her carrier, and a rider who stays on goes down with him.
TEST(SceneRideTest, ARiderWhoStaysOnACarrierThePitSwallowsFallsWithHimAndDies) {
  GameRig rig;
  rig.UseFixtureLevels({"PitFloor"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  ASSERT_TRUE(rig.JumpOnto("Carrier1"));
  engine::GameObject& ridden = rig.Carrier("Carrier1")->Object();
  ASSERT_TRUE(rig.StepUntil([&] { return rig.Carrier("Carrier1")->IsFalling(); }, 400)) << "he never reached the pit";
  EXPECT_TRUE(rig.Events("death").empty()) << "the ride over the floor up to the hole is safe";
  EXPECT_GT(rig.Player().GetTransform().Position().z, 18.0f);

  const auto death = rig.StepUntilEvent("death", 60);
  ASSERT_TRUE(death) << "she stayed on and never met the kill volume";
  EXPECT_EQ(death->Str("cause"), "pit");
  EXPECT_EQ(rig.Player().LastChild(), &ridden);
  EXPECT_LT(rig.PlayerChild("RiderHolder")->GetTransform().Position().y, -0.5f) << "she went down with him";
  EXPECT_TRUE(rig.StepUntilState(GameState::GameOver, 90));
  EXPECT_EQ(rig.Events("death").size(), 1u);
}

TEST(SceneRideTest, JumpingOffBeforeThePitSavesHer) {
  GameRig rig;
  rig.UseFixtureLevels({"PitFloor"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  ASSERT_TRUE(rig.JumpOnto("Carrier1"));
  ASSERT_TRUE(rig.StepUntil([&] { return rig.AheadOfPlayer(*rig.LevelObject("Carrier2")) < 9.5f; }, 400));
  ASSERT_TRUE(rig.JumpOnto("Carrier2"));
  rig.Step(120);
  EXPECT_TRUE(rig.Events("death").empty());
  EXPECT_EQ(rig.State(), GameState::Playing);
}

// The floor does not hold her body: a throw that finds no carrier falls through it into the kill
// volume below, whatever lies under the landing point.
TEST(SceneRideTest, AMissedJumpFallsThroughTheFloorIntoTheKillVolume) {
  GameRig rig;
  rig.UseFixtureLevels({"PitFloor"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  ASSERT_TRUE(rig.AimAndRelease("Carrier1"));
  const size_t thrown = rig.TraceMark();
  // He steps out of the way: nothing under her but the floor.
  rig.Carrier("Carrier1")->Object().GetComponent<engine::BoxCollider>()->SetEnabled(false);
  const auto death = rig.StepUntilEvent("death", 120);
  ASSERT_TRUE(death) << "she landed on the floor and stayed there";
  EXPECT_EQ(death->Str("cause"), "EndingTrigger");
  EXPECT_GT(rig.Player().GetTransform().Position().z, 3.0f);
  EXPECT_LT(rig.Player().GetTransform().Position().z, 18.0f) << "over the solid floor, short of the pit";
  EXPECT_TRUE(rig.Events("land", thrown).empty());
}

TEST(SceneRideTest, FinishCrossedInTheAirRunsAfterTheLandingOnTheCarrierJustLandedOn) {
  GameRig rig;
  rig.UseFixtureLevels({"AirFinish"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  NPCController* carrier = rig.Carrier("Carrier1");
  ASSERT_NE(carrier, nullptr);
  engine::GameObject& landedOn = carrier->Object();
  ASSERT_TRUE(rig.StepUntil([&] { return rig.AheadOfPlayer(landedOn) <= 8.0f; }, 200));
  ASSERT_LT(player.GetTransform().Position().z, 11.0f) << "the jump must start before the line";
  engine::Collider* line = rig.LevelObject("Finish")->GetComponent<engine::Collider>();

  ASSERT_TRUE(rig.AimAndRelease("Carrier1"));
  // In the air over the line: the finish is armed, not run.
  ASSERT_TRUE(rig.StepUntil([&] { return !line->Enabled(); }, 120)) << "she never crossed the line";
  EXPECT_TRUE(player.m_IsThrown);
  EXPECT_TRUE(player.m_CheckForCollision);
  EXPECT_FALSE(player.m_EndGame);

  const auto land = rig.StepUntilEvent("land", 120);
  ASSERT_TRUE(land);
  EXPECT_EQ(land->Str("carrier"), "Carrier1");
  EXPECT_FALSE(player.m_EndGame) << "the finish waits for the next physics step";
  auto* wallet = landedOn.GetComponent<NPCManager>();
  ASSERT_TRUE(wallet->IsDecreasing()) << "the landing started his drain";
  const int64_t landFrame = land->Frame();
  ASSERT_TRUE(rig.StepUntil([&] { return player.m_EndGame; }, 5));
  EXPECT_LE(rig.World().GetTime().frameCount - landFrame, 3u);

  // The finish ran on the carrier just landed on: drain stopped with his wallet nearly full, put
  // down in the level, and the ride over.
  EXPECT_EQ(player.LastChild(), &landedOn);
  const float left = wallet->CurrentMoney();
  EXPECT_GT(left, 0.95f * wallet->m_TotalMoney);
  EXPECT_EQ(landedOn.GetTransform().Parent(), &rig.Manager().CurrentLevel->GetTransform());
  EXPECT_FALSE(landedOn.GetComponent<engine::BoxCollider>()->Enabled());
  EXPECT_TRUE(AnimatorOf(landedOn)->GetBool("LevelEnd"));
  EXPECT_TRUE(AnimatorOf(landedOn)->GetBool("isMoneyEnd"));
  EXPECT_TRUE(player.GetAnimator()->GetBool("NoMoney"));
  EXPECT_FALSE(player.m_CheckForCollision);
  EXPECT_EQ(rig.World().GetTime().TimeScale(), 1.0f);
  const float money = player.m_LevelEarnedMoney;
  rig.Step(30);
  EXPECT_EQ(wallet->CurrentMoney(), left);
  EXPECT_EQ(player.m_LevelEarnedMoney, money) << "nothing drains after the finish";

  // And the ending goes on to the staircase and the pass.
  ASSERT_TRUE(rig.StepUntilState(GameState::LevelPassed, 600));
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

// The marker stays behind where the throw left it. Over the line in the air, she waits for the
// landing to run the finish; a carrier walking through the marker meanwhile reports "no target"
// too, and that must not run it (the finish stops her target and she misses him).
TEST(SceneRideTest, FinishCrossedInTheAirWaitsForTheLandingWhateverTheMarkerReports) {
  GameRig rig;
  rig.UseFixtureLevels({"AirFinishQuick"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  engine::GameObject& target = rig.Carrier("Carrier1")->Object();
  engine::GameObject& passer = rig.Carrier("Carrier2")->Object();
  ASSERT_TRUE(rig.StepUntil([&] { return rig.AheadOfPlayer(target) <= 8.5f; }, 300));
  ASSERT_TRUE(rig.AimAndRelease("Carrier1"));
  ASSERT_TRUE(rig.StepUntil([&] { return player.m_CheckForCollision; }, 60)) << "she never crossed the line in the air";
  ASSERT_TRUE(player.m_IsThrown);
  // A carrier walks through the marker where the throw left it.
  const glm::vec3 marker = player.m_TargetObject->GetTransform().Position();
  passer.GetTransform().SetPosition({marker.x, 0.0f, marker.z});
  rig.Step(2);
  passer.GetTransform().SetPosition({5.0f, 0.0f, 30.0f});
  rig.Step(2);
  EXPECT_FALSE(player.m_EndGame) << "the finish ran while she flew";
  const auto land = rig.StepUntilEvent("land", 120);
  ASSERT_TRUE(land) << "she missed him";
  EXPECT_EQ(land->Str("carrier"), "Carrier1");
  ASSERT_TRUE(rig.StepUntil([&] { return player.m_EndGame; }, 5));
  ASSERT_TRUE(rig.StepUntilState(GameState::LevelPassed, 900));
}

}  // namespace
