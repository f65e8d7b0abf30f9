// Dying in the real game scene: the money running out, a kill volume, two deaths in one life,
// and the game-over tap that reloads the failed level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/camera/virtual_camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "feedback/camera_manager.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/game_rig.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "screen_aim.h"

namespace {

using gameplay::GameRig;
using gameplay::TraceEvent;

constexpr const char* kRiderHips = "RiderHolder/Female/Hips";
constexpr float kDefaultFixedStep = 0.02f;

// The bones of a ragdoll as they stand: local positions, kinematic flags, colliders switched on.
struct RagdollPose {
  std::vector<glm::vec3> positions;  // the root bone first
  std::vector<bool> kinematic;
  std::vector<bool> colliders;
};

RagdollPose PoseOf(engine::GameObject& root) {
  RagdollPose pose;
  std::vector<engine::Rigidbody*> bodies;
  root.GetComponentsInChildren<engine::Rigidbody>(bodies, true);
  for (auto* b : bodies) {
    pose.positions.push_back(b->GetTransform().LocalPosition());
    pose.kinematic.push_back(b->IsKinematic);
  }
  std::vector<engine::Collider*> colliders;
  root.GetComponentsInChildren<engine::Collider>(colliders, true);
  for (auto* c : colliders) pose.colliders.push_back(c->Enabled());
  return pose;
}

// Back as authored: kinematic bones where the template put them (the animation moves only the
// root bone's position, and only a little), colliders as authored.
void ExpectAuthoredPose(const RagdollPose& actual, const RagdollPose& authored) {
  ASSERT_EQ(actual.positions.size(), authored.positions.size());
  EXPECT_LT(glm::length(actual.positions[0] - authored.positions[0]), 0.1f) << "the root bone";
  for (size_t i = 1; i < actual.positions.size(); ++i)
    EXPECT_LT(glm::length(actual.positions[i] - authored.positions[i]), 1e-4f) << "bone " << i;
  EXPECT_EQ(actual.kinematic, std::vector<bool>(actual.kinematic.size(), true));
  EXPECT_EQ(actual.colliders, authored.colliders);
}

[[nodiscard]] bool RagdollActive(engine::GameObject* bonesRoot) {
  auto* rag = bonesRoot ? bonesRoot->GetComponent<engine::Ragdoll>() : nullptr;
  return rag && rag->IsRagdollActive();
}

glm::vec3 MainCameraDamping() { return CameraManager::Instance()->VirtualCameras[0]->Damping; }

int CountStates(const GameRig& rig, const char* state) {
  int n = 0;
  for (const auto& e : rig.Events("state"))
    if (e.Str("state") == state) ++n;
  return n;
}

std::vector<engine::AnalyticsCall> Calls(const GameRig& rig) {
  std::vector<engine::AnalyticsCall> out;
  for (const auto& e : rig.Analytics().events) out.push_back(e.call);
  return out;
}

// From the main menu of KillWall: rides towards its volume and holds an aim on Carrier1 as she
// enters it.
void DieWhileAimingAtCarrier1(GameRig& rig) {
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  ASSERT_TRUE(rig.StepUntil([&] { return player.GetTransform().Position().z >= 8.0f; }, 200));
  rig.Press(rig.AimOrigin());
  rig.Step();
  rig.MoveTo(rig.AimOrigin() + glm::vec2(0.0f, 40.0f));
  rig.Step(3);
  NPCController* target = rig.Carrier("Carrier1");
  ASSERT_NE(target, nullptr);
  const size_t mark = rig.TraceMark();
  bool aimed = false;
  ScreenAim aim;
  aim.Begin(rig.AimOrigin() + glm::vec2(0.0f, 40.0f));
  for (int i = 0; i < 400 && rig.Events("death", mark).empty(); ++i) {
    rig.SteerOnto(aim, *target);
    if (player.m_IfTargetPossible && player.PossibleTarget() == target) aimed = true;
    if (rig.Events("death", mark).empty()) {
      ASSERT_EQ(rig.World().GetTime().TimeScale(), 0.15f) << "the aim is held until she dies";
    }
    rig.Step();
  }
  ASSERT_TRUE(aimed) << "the marker never reported Carrier1";
  ASSERT_EQ(rig.Events("death", mark).size(), 1u);
}

TEST(SceneDeathTest, MoneyRunningOutAfterAnEmptyWalletKillsHerAndGameOverFollowsASecondLater) {
  GameRig rig;
  rig.UseFixtureLevels({"NoSecondCarrier"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  engine::Ref<engine::GameObject> carrier = player.LastChild();
  ASSERT_TRUE(carrier);

  // Six seconds of play drain the first carrier's wallet of 10 into 100 units of her money.
  const auto empty = rig.StepUntilEvent("wallet_empty", 6 * 60 + 10);
  ASSERT_TRUE(empty);
  EXPECT_NEAR(empty->Time() - rig.Events("state")[1].Time(), 6.0, 0.05);
  EXPECT_EQ(player.m_Speed, 2.5f);
  EXPECT_TRUE(player.GetAnimator()->GetBool("NoMoney"));
  EXPECT_NEAR(player.m_LevelEarnedMoney, 99.0f, 1e-2f) << "100 collected, and the first unit is already lost";

  // Then she loses one unit every frame, and dies the frame after it reaches 0. The figure over
  // her shows it: red and pulsing in size while the money drains.
  engine::TextMesh* figure = rig.PlayerChild("MoneyBar/Money")->GetComponent<engine::TextMesh>();
  const float left = player.m_LevelEarnedMoney;
  float smallest = 1e9f, largest = 0.0f;
  for (int i = 1; i <= 20; ++i) {
    rig.Step();
    if (i <= 3) {
      EXPECT_FLOAT_EQ(player.m_LevelEarnedMoney, left - static_cast<float>(i));
    }
    EXPECT_TRUE(player.IsLosingMoney());
    EXPECT_GT(figure->Color.r, 0.9f);
    EXPECT_LT(figure->Color.g, 0.4f) << "the figure turns red";
    smallest = std::min(smallest, figure->FontSize);
    largest = std::max(largest, figure->FontSize);
  }
  EXPECT_GT(largest, smallest * 1.1f) << "and pulses";
  const auto death = rig.StepUntilEvent("death", 200);
  ASSERT_TRUE(death);
  EXPECT_EQ(death->Str("cause"), "money");
  EXPECT_EQ(death->Frame() - empty->Frame(), static_cast<int64_t>(std::ceil(left)) + 1);
  EXPECT_EQ(player.m_LevelEarnedMoney, 0.0f);
  EXPECT_FALSE(player.IsLosingMoney());
  EXPECT_FALSE(rig.PlayerChild("MoneyBar")->ActiveInHierarchy()) << "no \"0\" or \"!\" is left hanging where she was";
  EXPECT_FALSE(rig.PlayerChild("Marker/Ring")->GetComponent<engine::MeshRenderer>()->Enabled()) << "nor the aim marker";

  // Both collapse, she stops, and the camera stops damping.
  EXPECT_EQ(player.m_Speed, 0.0f);
  EXPECT_FALSE(player.GetAnimator()->Enabled());
  EXPECT_TRUE(RagdollActive(rig.PlayerChild(kRiderHips)));
  ASSERT_TRUE(carrier);
  engine::Transform* carrierHips = carrier->GetTransform().Find("Hips");
  EXPECT_TRUE(RagdollActive(carrierHips ? &carrierHips->Object() : nullptr));
  EXPECT_FALSE(carrier->GetComponent<engine::BoxCollider>()->Enabled());
  EXPECT_EQ(MainCameraDamping(), glm::vec3(0.0f));

  EXPECT_EQ(rig.State(), GameState::Playing) << "the game over waits a second";
  ASSERT_TRUE(rig.StepUntilState(GameState::GameOver, 120));
  EXPECT_NEAR(static_cast<double>(rig.Events("state").back().Frame() - death->Frame()), 60.0, 1.0);
  using engine::AnalyticsCall;
  EXPECT_EQ(Calls(rig), (std::vector<AnalyticsCall>{AnalyticsCall::LevelStarted, AnalyticsCall::LevelFailed}));
  EXPECT_EQ(rig.SocialNames(), (std::vector<std::string>{"StartLevel", "FailLevel"}));
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

TEST(SceneDeathTest, KillVolumeKillsHerAndEndsTheAimAtOnce) {
  GameRig rig;
  rig.UseFixtureLevels({"KillWall"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_NO_FATAL_FAILURE(DieWhileAimingAtCarrier1(rig));
  PlayerController& player = rig.Player();
  const TraceEvent death = rig.Events("death").back();
  EXPECT_EQ(death.Str("cause"), "EndingTrigger");
  EXPECT_GT(player.m_LevelEarnedMoney, 10.0f) << "the volume killed her, not her money";
  // Normal time comes back with the death, not with the game over.
  EXPECT_EQ(rig.World().GetTime().TimeScale(), 1.0f);
  EXPECT_EQ(rig.World().GetTime().FixedDeltaTime(), kDefaultFixedStep);
  EXPECT_FALSE(player.m_InputStarted);
  EXPECT_TRUE(RagdollActive(rig.PlayerChild(kRiderHips)));
  EXPECT_EQ(player.m_Speed, 0.0f);
  EXPECT_EQ(MainCameraDamping(), glm::vec3(0.0f));
  rig.Release();
  ASSERT_TRUE(rig.StepUntilState(GameState::GameOver, 120));
  EXPECT_NEAR(static_cast<double>(rig.Events("state").back().Frame() - death.Frame()), 60.0, 1.0)
      << "one second of normal time";
  EXPECT_TRUE(rig.Events("throw").empty()) << "releasing after the death throws nothing";
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

TEST(SceneDeathTest, ADeadRiderTakesNoAimAndThrowsNothingWhileTheGameOverIsDue) {
  GameRig rig;
  rig.UseFixtureLevels({"KillWall"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_NO_FATAL_FAILURE(DieWhileAimingAtCarrier1(rig));
  PlayerController& player = rig.Player();
  const TraceEvent death = rig.Events("death").back();
  rig.Release();
  rig.Step();

  // A new press in the second before the game over, dragged onto Carrier1 and released.
  NPCController* target = rig.Carrier("Carrier1");
  ASSERT_NE(target, nullptr);
  engine::Transform& marker = player.m_TargetObject->GetTransform();
  const glm::vec3 markerAtDeath = marker.LocalPosition();
  rig.Press(rig.AimOrigin());
  ScreenAim aim;
  aim.Begin(rig.AimOrigin());
  for (int i = 0; i < 30; ++i) {
    rig.SteerOnto(aim, *target);
    rig.Step();
    ASSERT_EQ(rig.World().GetTime().TimeScale(), 1.0f) << "no slow motion for the dead";
    ASSERT_FALSE(player.m_InputStarted);
    ASSERT_EQ(marker.LocalPosition(), markerAtDeath) << "the aim marker does not follow the finger";
  }
  rig.Release();
  rig.Step();
  EXPECT_TRUE(rig.Events("throw").empty());
  EXPECT_FALSE(player.m_IsThrown);
  ASSERT_TRUE(rig.StepUntilState(GameState::GameOver, 120));
  EXPECT_NEAR(static_cast<double>(rig.Events("state").back().Frame() - death.Frame()), 60.0, 1.0)
      << "one second of normal time after the death";
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

TEST(SceneDeathTest, RestartPassesThroughLoadingForOneFrameAndReloadsTheFailedLevelClean) {
  GameRig rig;
  rig.UseFixtureLevels({"KillWall"});
  ASSERT_TRUE(rig.Launch());
  PlayerController* player = &rig.Player();
  engine::GameObject* hips = rig.PlayerChild(kRiderHips);
  const RagdollPose authored = PoseOf(*hips);
  ASSERT_NO_FATAL_FAILURE(DieWhileAimingAtCarrier1(rig));
  rig.Release();
  ASSERT_TRUE(rig.StepUntilState(GameState::GameOver, 120));
  ASSERT_GT(glm::length(PoseOf(*hips).positions[0] - authored.positions[0]), 0.5f) << "the ragdoll has collapsed";
  // The aim was on Carrier1 when she died: the level about to be destroyed holds her target.
  ASSERT_TRUE(player->m_IfTargetPossible);
  ASSERT_NE(player->PossibleTarget(), nullptr);
  engine::Ref<Level> failed = rig.Manager().CurrentLevel;
  engine::Ref<engine::GameObject> deadCarrier = player->LastChild();

  const size_t mark = rig.TraceMark();
  ASSERT_TRUE(rig.Tap("RestartButton"));
  EXPECT_EQ(rig.State(), GameState::Loading);
  EXPECT_TRUE(failed) << "the failed level stays for the Loading frame";
  rig.Step();
  EXPECT_EQ(rig.State(), GameState::Playing);
  const auto states = rig.Events("state", mark);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].Str("state"), "Loading");
  EXPECT_EQ(states[1].Str("state"), "Playing");
  EXPECT_EQ(states[1].Frame() - states[0].Frame(), 1);
  const auto loads = rig.Events("level_loaded", mark);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].Num("level"), 1);
  EXPECT_EQ(loads[0].Str("template"), "Levels/Level001");
  EXPECT_FALSE(failed) << "the failed level is destroyed";
  EXPECT_FALSE(deadCarrier) << "the dead carrier goes with the reset";

  // The retry is reported with the new start.
  EXPECT_EQ(rig.SocialNames(), (std::vector<std::string>{"StartLevel", "FailLevel", "StartLevel", "RetryLevel"}));
  const auto& retry = rig.Social().events.back();
  EXPECT_EQ(retry.value, 1.0f);
  const auto* retries = retry.params.Find("RetryCount");
  ASSERT_NE(retries, nullptr);
  EXPECT_EQ(*retries, engine::EventParams::Value(int64_t{1}));
  using engine::AnalyticsCall;
  EXPECT_EQ(Calls(rig), (std::vector<AnalyticsCall>{AnalyticsCall::LevelStarted, AnalyticsCall::LevelFailed,
                                                   AnalyticsCall::LevelStarted}));

  // The ragdoll is back in its authored pose, and the rider animates again.
  EXPECT_FALSE(RagdollActive(hips));
  ExpectAuthoredPose(PoseOf(*hips), authored);
  engine::Animator* anim = player->GetAnimator();
  EXPECT_TRUE(anim->Enabled());
  EXPECT_EQ(MainCameraDamping(), glm::vec3(0.0f)) << "the camera damps again 0.1 s after the reset";
  ASSERT_TRUE(rig.StepUntil([&] { return player->LastChild() != nullptr; }, 3));
  rig.Step(12);
  EXPECT_EQ(MainCameraDamping(), glm::vec3(1.0f));
  EXPECT_NE(anim->CurrentStateName(), "Idle") << "play starts the rider's ride again";
  const glm::quat spine = hips->GetTransform().Find("Spine")->LocalRotation();
  rig.Step(10);
  EXPECT_NE(hips->GetTransform().Find("Spine")->LocalRotation(), spine) << "the riding pose moves";

  // A target of the destroyed level is never thrown at: a release over nothing keeps her riding.
  EXPECT_EQ(player->PossibleTarget(), nullptr);
  const size_t beforeAim = rig.TraceMark();
  rig.Press(rig.AimOrigin());
  rig.Step();
  rig.MoveTo(rig.AimOrigin() + glm::vec2(-120.0f, 40.0f));
  rig.Step(4);
  // The marker is back for the new attempt: its ring shows while she aims.
  EXPECT_TRUE(rig.PlayerChild("Marker/Ring")->GetComponent<engine::MeshRenderer>()->Enabled());
  rig.Release();
  rig.Step(2);
  EXPECT_FALSE(rig.PlayerChild("Marker/Ring")->GetComponent<engine::MeshRenderer>()->Enabled()) << "and hides between aims";
  EXPECT_TRUE(rig.Events("throw", beforeAim).empty());
  EXPECT_FALSE(player->m_IsThrown);
  ASSERT_NE(player->LastChild(), nullptr);
  EXPECT_EQ(player->LastChild()->Name(), "Carrier");
  EXPECT_EQ(rig.PlayerChild("Marker")->GetTransform().LocalPosition(), glm::vec3(0.0f));
  EXPECT_EQ(rig.World().GetTime().TimeScale(), 1.0f);
  // Her money and its warning are back for the new attempt.
  EXPECT_TRUE(rig.PlayerChild("MoneyBar")->ActiveInHierarchy());
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

TEST(SceneDeathTest, ASecondDeathInTheSameLifeSchedulesNoSecondGameOver) {
  GameRig rig;
  rig.UseFixtureLevels({"KillDuringMoneyLoss"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  ASSERT_TRUE(rig.StepUntilEvent("wallet_empty", 6 * 60 + 10));
  const auto death = rig.StepUntilEvent("death", 120);
  ASSERT_TRUE(death);
  ASSERT_EQ(death->Str("cause"), "EndingTrigger");
  ASSERT_GT(player.m_LevelEarnedMoney, 0.0f);
  // Her money keeps draining after the kill volume, and reaching 0 is a second death, still in
  // the same life (the game over is not due yet).
  ASSERT_TRUE(rig.StepUntil([&] { return player.m_LevelEarnedMoney == 0.0f; }, 60));
  rig.Step(2);
  ASSERT_EQ(rig.State(), GameState::Playing);
  EXPECT_EQ(rig.Events("death").size(), 1u) << "the second death does nothing";

  ASSERT_TRUE(rig.StepUntilState(GameState::GameOver, 60));
  ASSERT_TRUE(rig.Tap("RestartButton"));
  rig.Step();
  ASSERT_EQ(rig.State(), GameState::Playing);
  // Long past the moment a game over of the second death would have come.
  rig.Step(150);
  EXPECT_EQ(rig.State(), GameState::Playing) << "the reloaded level is not ended by the earlier life";
  EXPECT_EQ(CountStates(rig, "GameOver"), 1);
  int failures = 0;
  for (const auto& e : rig.Analytics().events) failures += e.call == engine::AnalyticsCall::LevelFailed;
  EXPECT_EQ(failures, 1);
}

}  // namespace
