// What the player sees is what the finger does: in the real game scene, every camera the game
// uses draws world +x to the right and +y up, a drag to the right lands on the carrier drawn on
// the right, and one to the left on the carrier drawn on the left. All positions are screen
// pixels through the camera the player sees, so a world drawn mirrored fails here.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/world.h"
#include "feedback/camera_manager.h"
#include "gameplay/game_rig.h"
#include "gameplay/npc_controller.h"
#include "gameplay/player_controller.h"
#include "shared/camera_type.h"

namespace {

using gameplay::GameRig;

TEST(SceneScreenDirectionTest, EveryGameCameraDrawsPlusXRightAndPlusYUp) {
  GameRig rig;
  rig.UseFixtureLevels({"ForkLevel"});  // the finish is far: the game switches no camera itself
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  rig.Step(30);
  const glm::vec2 centre(270.0f, 480.0f);
  struct Shot {
    CameraType type;
    const char* name;
    glm::vec3 screenRight;  // the world direction a player sees going right
  };
  for (const Shot& shot : {Shot{CameraType::MainCam, "chase", {1, 0, 0}}, Shot{CameraType::GameEndingCam, "ending", {0, 0, 1}},
                           Shot{CameraType::LevelpassCam, "level passed", {1, 0, 0}}, Shot{CameraType::GameOverCam, "game over", {1, 0, 0}}}) {
    ASSERT_EQ(CameraManager::Instance()->ChangeCamera(shot.type), 1) << shot.name;
    rig.Step(150);  // past the blend and the follow damping
    const engine::Camera* cam = engine::Camera::MainCamera(rig.World());
    ASSERT_NE(cam, nullptr);
    const engine::Transform& t = cam->GetTransform();
    const glm::vec3 seen = t.Position() + t.Forward() * 10.0f;
    const glm::vec2 at = rig.ScreenOf(seen);
    EXPECT_NEAR(at.x, centre.x, 1.0f) << shot.name;
    EXPECT_NEAR(at.y, centre.y, 1.0f) << shot.name;
    EXPECT_GT(rig.ScreenOf(seen + shot.screenRight).x, centre.x + 20.0f) << shot.name << ": the world is drawn mirrored";
    EXPECT_LT(rig.ScreenOf(seen - shot.screenRight).x, centre.x - 20.0f) << shot.name;
    EXPECT_GT(rig.ScreenOf(seen + glm::vec3(0, 1, 0)).y, centre.y + 20.0f) << shot.name << ": +y is drawn down";
  }
}

// A fixed drag, sideways by `sideways` pixels and then slowly up, released the moment the dots
// turn green. Returns the carrier she landed on ("" if none).
std::string DragSidewaysAndRelease(GameRig& rig, float sideways) {
  PlayerController& player = rig.Player();
  const glm::vec2 origin = rig.AimOrigin();
  rig.Press(origin);
  rig.Step();
  for (float up = 40.0f; up <= 200.0f; up += 4.0f) {
    rig.MoveTo(origin + glm::vec2(sideways, up));
    rig.Step();
    if (player.m_IfTargetPossible && player.PossibleTarget()) break;
  }
  rig.Release();
  rig.Step();
  if (!player.m_IsThrown) return "";
  rig.StepUntil([&] { return !player.m_IsThrown; }, 240);
  return player.LastChild() ? player.LastChild()->Name() : "";
}

TEST(SceneScreenDirectionTest, DragRightLandsOnTheCarrierDrawnRightAndLeftOnTheOneDrawnLeft) {
  for (const float sideways : {60.0f, -60.0f}) {
    GameRig rig;
    rig.UseFixtureLevels({"ForkLevel"});
    ASSERT_TRUE(rig.Launch());
    ASSERT_TRUE(rig.Tap("StartButton"));
    rig.Step(30);
    const float rider = rig.ScreenOf(rig.Player().GetTransform().Position()).x;
    const float left = rig.ScreenOf(rig.Carrier("Left")->GetTransform().Position()).x;
    const float right = rig.ScreenOf(rig.Carrier("Right")->GetTransform().Position()).x;
    ASSERT_LT(left, rider - 30.0f) << "the carrier at -x is drawn left of her";
    ASSERT_GT(right, rider + 30.0f) << "the carrier at +x is drawn right of her";

    // While aiming, the marker is drawn on the side the finger went.
    const std::string landed = DragSidewaysAndRelease(rig, sideways);
    EXPECT_EQ(landed, sideways > 0 ? "Right" : "Left") << "a drag of " << sideways << " px";
  }
}

TEST(SceneScreenDirectionTest, MarkerIsDrawnOnTheSideOfTheDragAndFurtherUpForALongerDrag) {
  GameRig rig;
  rig.UseFixtureLevels({"ForkLevel"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  rig.Step(30);
  engine::GameObject* marker = rig.Player().m_TargetObject.Get();
  ASSERT_NE(marker, nullptr);
  const float rider = rig.ScreenOf(rig.Player().GetTransform().Position()).x;
  const glm::vec2 origin = rig.AimOrigin();
  rig.Press(origin);
  rig.Step();
  const auto markerAfter = [&](glm::vec2 drag) {
    rig.MoveTo(origin + drag);
    rig.Step();
    return rig.ScreenOf(marker->GetTransform().Position());
  };
  const glm::vec2 right = markerAfter({100.0f, 60.0f});
  const glm::vec2 left = markerAfter({-100.0f, 60.0f});
  const glm::vec2 far = markerAfter({-100.0f, 180.0f});
  EXPECT_GT(right.x, rider + 40.0f);
  EXPECT_LT(left.x, rider - 40.0f);
  EXPECT_GT(far.y, left.y + 20.0f) << "a longer drag up aims further ahead, higher on the screen";
  rig.Release();
  rig.Step();
}

}  // namespace
