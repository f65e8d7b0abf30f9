// The ways a thin wrapper over Bullet usually goes wrong: kinematic bodies that freeze or pass
// through things, triggers that fire on bounding boxes, rays that stop at triggers, and steps
// that are silently split into sub-steps of Bullet's own length.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "physics_test_helpers.h"

namespace {

using physics_test::Body;
using physics_test::Recorder;
using physics_test::Scene;

TEST(PhysicsTraps, KinematicBodyMovedByItsTransformStaysAwakeAndPushes) {
  Scene s;
  s.Box("ground", {0, -0.5f, 0}, {40, 1, 40});
  auto* pusher = s.Box("pusher", {0, 0.5f, 0}, {1, 1, 1}, Body::Kinematic);
  auto* crate = s.Box("crate", {3, 0.5f, 0}, {1, 1, 1}, Body::Dynamic);
  crate->GetComponent<engine::Rigidbody>()->UseGravity = true;
  auto* trigger = s.Box("zone", {8, 0.5f, 0}, {1, 1, 1}, Body::None, true);
  auto* zone = trigger->AddComponent<Recorder>();

  // Long enough for Bullet to put idle bodies to sleep (2 s).
  s.Steps(200);
  EXPECT_TRUE(crate->GetComponent<engine::Rigidbody>()->IsSleeping());

  // Walk the kinematic box by its transform only, 3 m/s.
  for (int i = 0; i < 150; ++i) {
    pusher->GetTransform().Translate({3.0f * 0.02f, 0, 0});
    s.Steps(1);
  }
  EXPECT_NEAR(pusher->GetTransform().Position().x, 9.0f, 1e-3f);
  EXPECT_GT(crate->GetTransform().Position().x, 9.4f) << "the crate is pushed ahead of the pusher, not passed through";
  EXPECT_NEAR(pusher->GetComponent<engine::Rigidbody>()->Velocity().x, 3.0f, 1e-2f)
      << "the kinematic body's velocity is the velocity of its transform";
  EXPECT_GE(zone->enters, 1) << "a kinematic body counts as a body for triggers";
}

TEST(PhysicsTraps, TriggersNeedARealOverlapNotABoundingBoxOverlap) {
  Scene s;
  // A 2 m cube turned 45 degrees about y: its bounding box reaches 1.414 along x and z.
  auto* cube = s.Box("cube", {0, 0, 0}, {2, 2, 2}, Body::None, true);
  cube->GetTransform().SetLocalEulerAngles({0, 45, 0});
  auto* cubeLog = cube->AddComponent<Recorder>();
  // Inside the bounding box's corner, but 0.5 m away from the cube's face.
  auto* probe = s.Sphere("probe", {1.2f, 0, 1.2f}, 0.2f, Body::Kinematic);
  auto* probeLog = probe->AddComponent<Recorder>();

  s.Steps(5);
  EXPECT_EQ(cubeLog->enters, 0);
  EXPECT_EQ(probeLog->enters, 0);
  std::vector<engine::Collider*> found;
  EXPECT_EQ(s.physics.OverlapSphere({1.2f, 0, 1.2f}, 0.2f, engine::kAllLayers, found, true), 1)
      << "only the probe itself, not the cube";

  probe->GetTransform().SetLocalPosition({0.6f, 0, 0.6f});
  s.Steps(1);
  EXPECT_EQ(cubeLog->enters, 1);
  EXPECT_EQ(probeLog->enters, 1);

  // Through the cube and out into the opposite corner of its bounding box: out at once, although
  // the boxes still overlap and nothing ever pushed the two apart.
  probe->GetTransform().SetLocalPosition({-0.3f, 0, -0.3f});
  s.Steps(1);
  probe->GetTransform().SetLocalPosition({-1.2f, 0, -1.2f});
  s.Steps(1);
  EXPECT_EQ(cubeLog->exits, 1);
  EXPECT_EQ(probeLog->exits, 1);
  EXPECT_EQ(cubeLog->stays, 1);
}

TEST(PhysicsTraps, RayPassesThroughTriggersUnlessAsked) {
  Scene s;
  s.Box("volume", {0, 0, 5}, {1, 1, 1}, Body::None, true);
  s.Box("wall", {0, 0, 10}, {1, 1, 1});
  engine::RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit));
  EXPECT_EQ(hit.collider->Object().Name(), "wall");
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit, true));
  EXPECT_EQ(hit.collider->Object().Name(), "volume");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

struct StepCase {
  const char* name;
  float fixedDt;
};

class PhysicsStepLength : public ::testing::TestWithParam<StepCase> {};

// Semi-implicit Euler, one step per call: v_n = n g dt, y_n = g dt^2 n (n + 1) / 2. Sub-steps of
// any other length give other numbers.
TEST_P(PhysicsStepLength, EveryStepAdvancesExactlyOneFixedStep) {
  const float dt = GetParam().fixedDt;
  Scene s;
  s.physics.SetGravity({0, -10, 0});
  auto* glider = s.Sphere("glider", {0, 0, 0}, 0.5f, Body::Dynamic);
  glider->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 10});
  auto* faller = s.Sphere("faller", {10, 0, 0}, 0.5f, Body::Dynamic);
  faller->GetComponent<engine::Rigidbody>()->UseGravity = true;
  auto* walker = s.Box("walker", {-10, 0, 0}, {1, 1, 1}, Body::Kinematic);

  // Driven by the frame loop as the game drives it: slow motion scales the fixed step with the
  // time scale, so each frame still runs exactly one physics step.
  engine::TimeState& time = s.world.GetTime();
  time.timeScale = dt / (1.0f / 60.0f);
  time.fixedDeltaTime = dt;
  const int n = 30;
  for (int i = 0; i < n; ++i) {
    walker->GetComponent<engine::Rigidbody>()->MovePosition({-10, 0, 2.0f * dt * float(i + 1)});
    s.world.Step(1.0f / 60.0f);
  }
  const float nf = static_cast<float>(n);
  EXPECT_NEAR(glider->GetTransform().Position().z, 10.0f * dt * nf, 1e-4f);
  EXPECT_NEAR(faller->GetTransform().Position().y, -10.0f * dt * dt * nf * (nf + 1) / 2, 1e-5f);
  EXPECT_NEAR(faller->GetComponent<engine::Rigidbody>()->Velocity().y, -10.0f * dt * nf, 1e-4f);
  EXPECT_NEAR(walker->GetTransform().Position().z, 2.0f * dt * nf, 1e-5f);
  EXPECT_NEAR(walker->GetComponent<engine::Rigidbody>()->Velocity().z, 2.0f, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(NormalAndSlowMotion, PhysicsStepLength,
                         ::testing::Values(StepCase{"Normal", 1.0f / 60.0f}, StepCase{"SlowMotion", 0.15f / 60.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
