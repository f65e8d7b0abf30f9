// Virtual cameras following a target: per-axis damping, its independence from the frame
// rate, game time, look-at, and the one-shot timer and lens tween the camera code uses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_world.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/camera_tweens.h"
#include "engine/camera/one_shot_timer.h"
#include "engine/camera/virtual_camera.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"

namespace {

using engine::VirtualCamera;

// Moves a followed target and checks where the virtual camera ends up, then checks the one-shot
// timer and the field-of-view tween on the same stepped world. The rig starts with the target at
// the origin, so the first step snaps the camera to its offset (0, 3, -6) and later steps damp
// from there. Tests set Damping before that first step and compare positions with target plus
// offset.
struct FollowRig {
  FollowRig() {
    target = w.CreateObject("Player");
    cam = w.CreateObject("Shot")->AddComponent<VirtualCamera>();
    cam->Follow = target;
    cam->FollowOffset = {0, 3, -6};
  }
  glm::vec3 Pos() const { return cam->GetTransform().Position(); }
  testutil::TestWorld w;
  engine::GameObject* target;
  VirtualCamera* cam;
};

TEST(VirtualCameraFollow, DampingConvergesPerAxis) {
  FollowRig rig;
  rig.cam->Damping = {1.0f, 0.0f, 2.0f};
  rig.w.Step(1.0f / 60.0f);
  EXPECT_EQ(rig.Pos(), glm::vec3(0, 3, -6)) << "the first update snaps onto the target";

  rig.target->GetTransform().SetPosition({10, 10, 10});  // a teleport
  // Sixty frames are one second. A damping time is the time to get down to 1 %, so the share left
  // is 0.01^(t / damping): x keeps 10 * 0.01 = 0.1 and z keeps 10 * 0.01^0.5 = 1.
  for (int i = 0; i < 60; ++i) rig.w.Step(1.0f / 60.0f);
  const glm::vec3 gap = glm::vec3(10, 13, 4) - rig.Pos();
  // A jump right after the previous frame: the damped axes chase it from then on.
  EXPECT_NEAR(gap.x, 0.1f, 0.02f) << "1 % left after one damping time";
  EXPECT_EQ(gap.y, 0.0f) << "damping 0 is rigid";
  EXPECT_NEAR(gap.z, 1.0f, 0.1f) << "10 % left after half of its damping time";
  for (int i = 0; i < 600; ++i) rig.w.Step(1.0f / 60.0f);
  EXPECT_NEAR(glm::distance(rig.Pos(), glm::vec3(10, 13, 4)), 0.0f, 1e-4f);
}

// The same second of a target that walks, stops and walks on, at several frame rates.
glm::vec3 FollowAtFrameRate(const std::vector<float>& steps) {
  FollowRig rig;
  rig.cam->Damping = {0.5f, 1.0f, 1.0f};
  // Uses up the snapping first update while the target is at the origin, so the runs start from
  // the same place whatever their frame rate.
  rig.w.Step(0.01f);
  double t = 0;
  for (float dt : steps) {
    t += dt;
    // 4 m/s forward, 1 m/s sideways for half a second, then standing.
    const float walk = static_cast<float>(std::min(t, 0.5));
    // The target is put where it is at the end of the frame before the world steps. Only x stops
    // at half a second; z goes on to 4 at t = 1.
    rig.target->GetTransform().SetPosition({walk, 0, 4 * static_cast<float>(t)});
    rig.w.Step(dt);
  }
  return rig.Pos();
}

TEST(VirtualCameraFollow, DampingGivesTheSamePathAtAnyFrameRate) {
  // fps steps of 1 / fps make one second. The rates used here, and the uneven list, have a frame
  // ending at 0.5 s, so the stop in x falls between frames; at 25 fps it would fall inside one and
  // change the path itself.
  auto uniform = [](int fps) { return std::vector<float>(static_cast<size_t>(fps), 1.0f / static_cast<float>(fps)); };
  std::vector<float> uneven;  // 50 x (4 + 7 + 9 ms)
  for (int i = 0; i < 50; ++i) uneven.insert(uneven.end(), {0.004f, 0.007f, 0.009f});
  const glm::vec3 ref = FollowAtFrameRate(uniform(240));
  // The camera lags well behind the walking target, so agreement is not trivial.
  const float lag = (4.0f - 6.0f) - ref.z;
  EXPECT_GT(lag, 0.5f);
  for (const auto& steps : {uniform(30), uniform(60), uniform(144), uneven}) {
    const glm::vec3 got = FollowAtFrameRate(steps);
    // Treating the target as already at its new place for the whole frame would give a z lag of
    // about 0.80 at 30 fps and 0.85 at 240, far outside this tolerance. The damping has to account
    // for movement within the frame.
    EXPECT_NEAR(got.x, ref.x, 2e-3f) << steps.size() << " frames";
    EXPECT_NEAR(got.z, ref.z, 2e-3f) << steps.size() << " frames";
  }
}

TEST(VirtualCameraFollow, DampingRunsOnGameTimeAndLookAtAims) {
  FollowRig rig;
  rig.cam->Damping = {1, 1, 1};
  engine::GameObject* focus = rig.w.CreateObject("Focus");
  focus->GetTransform().SetPosition({0, 3, 10});
  rig.cam->LookAt = focus;
  rig.w.Step(0.1f);
  EXPECT_NEAR(glm::dot(rig.cam->GetTransform().Forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-5f);

  rig.w.GetTime().timeScale = 0.0f;
  rig.target->GetTransform().SetPosition({5, 0, 0});
  for (int i = 0; i < 10; ++i) rig.w.Step(0.1f);
  EXPECT_EQ(rig.Pos(), glm::vec3(0, 3, -6)) << "paused game time: the camera waits";
  const glm::vec3 fwd = rig.cam->GetTransform().Forward();
  EXPECT_NEAR(fwd.x, 0.0f, 1e-5f) << "still aimed at the focus";

  // Teleport with a reset: the next update snaps.
  rig.w.GetTime().timeScale = 1.0f;
  // Without the reset, 0.1 s at damping 1 would leave 0.01^0.1 = 63 % of the gap, and x would be
  // near 1.8 instead of 5.
  rig.cam->ForceReset();
  rig.w.Step(0.1f);
  EXPECT_EQ(rig.Pos(), glm::vec3(5, 3, -6));
  const glm::vec3 toFocus = glm::normalize(glm::vec3(0, 3, 10) - rig.Pos());
  // The aim is measured from the new position, so the camera must be moved before it is turned.
  EXPECT_NEAR(glm::dot(rig.cam->GetTransform().Forward(), toFocus), 1.0f, 1e-5f);
}

TEST(VirtualCameraFollow, PlacedByHandItGlidesOnFromThere) {
  FollowRig rig;
  rig.cam->Damping = {1, 1, 1};
  rig.w.Step(0.1f);
  rig.cam->GetTransform().SetPosition({0, 3, -30});
  rig.w.Step(0.1f);
  const float z = rig.Pos().z;
  // The gap to -6 is 24 and about 63 % of it is left after one frame, so z is near -21. The two
  // bounds rule out a snap back to the old place and a camera that stays put.
  EXPECT_LT(z, -6.5f);
  EXPECT_GT(z, -30.0f);
}

TEST(OneShotTimer, FiresOnceAfterGameTime) {
  testutil::TestWorld w;
  int fired = 0;
  engine::OneShotTimer t = engine::OneShotTimer::Register(w, 2.0f, [&] { ++fired; });
  w.GetTime().timeScale = 0.5f;  // slow motion doubles the real wait
  // 39 steps are 39 * 0.1 * 0.5 = 1.95 s of game time, just short of 2. The two single steps after
  // them leave room for rounding at the 40th.
  for (int i = 0; i < 39; ++i) w.Step(0.1f);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(t.IsActive());
  w.Step(0.1f);
  w.Step(0.1f);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(t.IsActive());
  for (int i = 0; i < 40; ++i) w.Step(0.1f);
  EXPECT_EQ(fired, 1);
}

TEST(OneShotTimer, RealTimeCancelAndOwner) {
  testutil::TestWorld w;
  w.GetTime().timeScale = 0.0f;
  int real = 0, cancelled = 0, owned = 0;
  // The returned handle is dropped and the timer still fires, so a handle is needed only to cancel
  // or query.
  engine::OneShotTimer::Register(w, 0.5f, [&] { ++real; }, {.realTime = true});
  engine::OneShotTimer c = engine::OneShotTimer::Register(w, 0.5f, [&] { ++cancelled; }, {.realTime = true});
  engine::GameObject* owner = w.CreateObject("Owner");
  auto* ownerCam = owner->AddComponent<VirtualCamera>();
  engine::OneShotTimer::Register(w, 0.5f, [&] { ++owned; }, {.realTime = true, .owner = ownerCam});
  c.Cancel();
  // The component named as owner goes with its object before any frame has run, half a second
  // ahead of the timer.
  w.Destroy(owner);
  for (int i = 0; i < 10; ++i) w.Step(0.1f);
  EXPECT_EQ(real, 1) << "real time runs while the game is paused";
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(owned, 0) << "its owner died first";
}

TEST(CameraTweens, FieldOfViewTweensFromItsCurrentValue) {
  testutil::TestWorld w;
  auto* cam = w.CreateObject("Shot")->AddComponent<VirtualCamera>();
  cam->FieldOfView = 50;
  engine::DOFieldOfView(*cam, 70, 1.0f).SetEase(engine::Ease::Linear);
  // Half of the one-second linear tween: 50 + 0.5 * 20 = 60.
  for (int i = 0; i < 5; ++i) w.Step(0.1f);
  EXPECT_NEAR(cam->FieldOfView, 60, 1e-3f);
  // The tween has half a second left, so a count of 0 after the next step means it was dropped
  // with its camera and did not simply finish.
  w.Destroy(&cam->Object());
  w.Step(0.1f);
  EXPECT_EQ(w.Tweens().ActiveCount(), 0u);
}

}  // namespace
