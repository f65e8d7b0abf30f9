// The camera brain: which virtual camera is live, cuts and ease-in-out blends, and the main
// camera it drives.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "test_world.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/world.h"

namespace {

using engine::CameraBlendStyle;
using engine::VirtualCamera;

// Steps a small world frame by frame and checks what the brain makes of its virtual cameras: which
// one is live, how the picture moves between them and which switches it reports. The fixture puts
// a Camera and a CameraBrain on one object and adds shots A and B, with A ahead on priority. A
// test changes a priority, an enabled state or the time scale, calls Steps, then reads the brain
// and the main camera. The frame that notices a switch leaves the blend weight at 0, so blend time
// counts from the frame after it.
constexpr float kDt = 0.1f;

class CameraBrainTest : public ::testing::Test {
 protected:
  CameraBrainTest() {
    engine::GameObject* main = w.CreateObject("MainCamera");
    camera = main->AddComponent<engine::Camera>();
    brain = main->AddComponent<engine::CameraBrain>();
    // One second at kDt a frame makes a full blend ten frames long; the frame counts in the tests
    // rest on this.
    brain->DefaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
    a = MakeShot("A", {0, 5, -10}, 40, 1);
    b = MakeShot("B", {20, 5, -10}, 80, 0);
  }
  VirtualCamera* MakeShot(const char* name, glm::vec3 pos, float fov, int priority) {
    engine::GameObject* o = w.CreateObject(name);
    o->GetTransform().SetPosition(pos);
    auto* v = o->AddComponent<VirtualCamera>();
    v->FieldOfView = fov;
    v->Priority = priority;
    return v;
  }
  glm::vec3 CamPos() const { return camera->GetTransform().Position(); }
  // dt is the real length of a frame. The world's timeScale is applied on top of it, so slow
  // motion does not change the number of steps for a given real time.
  void Steps(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) w.Step(dt);
  }

  // The raw pointers below come from this world and the fixture never deletes them; they are good
  // only while it lives.
  testutil::TestWorld w;
  engine::Camera* camera;
  engine::CameraBrain* brain;
  VirtualCamera* a;
  VirtualCamera* b;
};

TEST_F(CameraBrainTest, FirstLiveCameraIsCutToThenTheHighestPriorityWins) {
  a->GetTransform().SetRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
  Steps(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  EXPECT_FALSE(brain->IsBlending()) << "nothing to blend from on the first frame";
  EXPECT_EQ(CamPos(), glm::vec3(0, 5, -10));
  EXPECT_FLOAT_EQ(camera->FieldOfView, 40);
  EXPECT_NEAR(glm::dot(camera->GetTransform().Rotation(), a->GetTransform().Rotation()), 1.0f, 1e-5f);

  brain->DefaultBlend = {CameraBlendStyle::Cut, 0};
  b->Priority = 2;
  Steps(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
  EXPECT_EQ(CamPos(), glm::vec3(20, 5, -10)) << "a cut lands in the same frame";
  EXPECT_FLOAT_EQ(camera->FieldOfView, 80);

  // A camera that is switched off no longer counts.
  b->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  // With none enabled the main camera stays where it was.
  a->Object().SetActive(false);
  Steps(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_EQ(CamPos(), glm::vec3(0, 5, -10));
}

TEST_F(CameraBrainTest, EaseInOutBlendIsHalfwayAtHalfTimeAndSymmetric) {
  Steps(1);
  b->Priority = 2;
  Steps(1);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_EQ(CamPos(), glm::vec3(0, 5, -10)) << "the blend starts on the outgoing shot";

  struct Sample {
    int frames;  // after the switch frame, 0.1 s each
    float weight;
  };
  // smoothstep: w(0.2) = 0.104, w(0.5) = 0.5, w(0.8) = 0.896 = 1 - w(0.2)
  for (const Sample& s : {Sample{2, 0.104f}, Sample{3, 0.5f}, Sample{3, 0.896f}}) {
    // The counts add up to 2, 5 and 8 frames after the switch. At 0.2 s x is 20 * 0.104 = 2.08 and
    // the field of view is 40 + 40 * 0.104 = 44.16.
    Steps(s.frames);
    EXPECT_NEAR(brain->BlendWeight(), s.weight, 1e-4f);
    EXPECT_NEAR(CamPos().x, 20 * s.weight, 1e-3f);
    EXPECT_NEAR(camera->FieldOfView, 40 + 40 * s.weight, 1e-3f);
  }
  // 0.8 s + 0.3 s runs past the one-second end, so the exact comparisons below see the finished
  // shot.
  Steps(3);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(CamPos(), glm::vec3(20, 5, -10));
  EXPECT_FLOAT_EQ(camera->FieldOfView, 80);
}

TEST_F(CameraBrainTest, BlendRunsOnRealTimeUnlessAskedForGameTime) {
  Steps(1);
  w.GetTime().timeScale = 0.15f;  // the aim's slow motion
  b->Priority = 2;
  Steps(1);
  Steps(5);
  EXPECT_NEAR(brain->BlendWeight(), 0.5f, 1e-4f) << "half a real second in";

  brain->BlendInGameTime = true;
  a->Priority = 3;  // blend back, now on game time
  Steps(1);
  // Five steps are 0.5 * 0.15 = 0.075 s of game time, a weight of about 0.016. On real time it
  // would be 0.5 again.
  Steps(5);
  EXPECT_NEAR(brain->BlendWeight(), engine::EaseInOutWeight(0.075f), 1e-4f);
}

TEST_F(CameraBrainTest, EqualPrioritiesGoToTheCameraEnabledOrRaisedLast) {
  Steps(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  b->Priority = 1;  // raised to a tie
  Steps(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
  a->SetEnabled(false);
  // No frame runs between the two calls, yet the re-enable makes a the latest. A priority lowered
  // and restored in the same way does not count, as the end of this test shows.
  a->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a) << "enabled again most recently";
  b->Priority = 0;
  b->Priority = 1;  // lowered and raised within one frame: nothing seen
  Steps(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
}

TEST_F(CameraBrainTest, SwitchDuringABlendStartsFromThePictureOnScreen) {
  VirtualCamera* c = MakeShot("C", {0, 25, -10}, 60, 0);
  std::vector<std::pair<VirtualCamera*, VirtualCamera*>> activations;
  brain->CameraActivated.Add([&](VirtualCamera* in, VirtualCamera* out) { activations.push_back({in, out}); });
  Steps(1);
  b->Priority = 2;
  Steps(6);  // halfway: x = 10
  const glm::vec3 before = CamPos();
  c->Priority = 3;
  // This is the switch frame, so the new blend has weight 0 and must show its own start: the
  // half-blended picture at x = 10. Starting from b's shot would jump to x = 20.
  Steps(1);
  EXPECT_NEAR(glm::distance(CamPos(), before), 0.0f, 1e-4f) << "no jump when interrupted";
  Steps(10);
  EXPECT_EQ(CamPos(), glm::vec3(0, 25, -10));
  // Stops the test here if the count is wrong, since the lines below index the vector.
  ASSERT_EQ(activations.size(), 3u);
  EXPECT_EQ(activations[0], std::make_pair(a, static_cast<VirtualCamera*>(nullptr)));
  EXPECT_EQ(activations[1], std::make_pair(b, a));
  EXPECT_EQ(activations[2], std::make_pair(c, b));
}

TEST_F(CameraBrainTest, OutgoingShotKeepsMovingDuringTheBlend) {
  engine::GameObject* target = w.CreateObject("Player");
  a->Follow = target;
  a->FollowOffset = {0, 5, -10};
  Steps(1);
  b->Priority = 2;
  Steps(1);
  // Moved after the switch frame, so a start position stored at the switch would still have z =
  // -10 and the blend towards b would stay at -10 as well.
  target->GetTransform().SetPosition({0, 0, 30});  // a follows rigidly
  Steps(5);
  // Halfway between where a is now (z = 20) and b (z = -10).
  EXPECT_NEAR(CamPos().z, 5, 1e-3f);
  EXPECT_NEAR(CamPos().x, 10, 1e-3f);
}

TEST(CameraBrainSetup, BrainWithoutACameraReportsOnce) {
  testutil::TestWorld w;
  // Captures from before the brain is added, so an error logged on adding it would count as well
  // as one from the three frames.
  engine::LogCapture cap;
  w.CreateObject("NoCamera")->AddComponent<engine::CameraBrain>();
  w.CreateObject("Shot")->AddComponent<VirtualCamera>();
  for (int i = 0; i < 3; ++i) w.Step(1.0f / 60.0f);
  EXPECT_EQ(cap.Errors().size(), 1u);
}

}  // namespace
