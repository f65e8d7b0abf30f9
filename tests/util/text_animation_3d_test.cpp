// The floating 3D text: the lift over one second and the removal, and the turn towards the
// main camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "test_world.h"
#include "engine/camera/camera_brain.h"
#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/scene/world.h"
#include "util/text_animation_3d.h"

namespace {

using Varnox::TextAnimation3D;

constexpr float kFrame = 1.0f / 60.0f;

// Initializers run in declaration order, so the world must stay first and the parent must come
// before the text that hangs under it.
struct Rig {
  testutil::TestWorld world;
  engine::GameObject* camera = world.CreateObject("Main Camera");
  engine::GameObject* parent = world.CreateObject("Parent");
  engine::GameObject* text = world.CreateObject("Text", &parent->GetTransform());
  engine::TextMesh* mesh = text->AddComponent<engine::TextMesh>();
  TextAnimation3D* anim = text->AddComponent<TextAnimation3D>();

  Rig() {
    camera->AddComponent<engine::Camera>();
    camera->GetTransform().SetPosition({0, 0, -10});
    anim->Text = mesh;
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
};

TEST(TextAnimation3D, LoadLiftsTheTextForOneSecondThenRemovesIt) {
  // In the scaled row, up 1 in a parent scaled by 2 is 2 world units at once; the lift then adds 2
  // world units, ending at 4, not 6.
  struct Case {
    const char* name;
    glm::vec3 parentPosition;
    float parentScale;
    float up, yMove;
    float atOnce, atEnd;  // world heights
  } const cases[] = {
      {"no lift", {0, 0, 0}, 1, 0, 0, 0, 0},
      {"up 1 then 2 more", {0, 0, 0}, 1, 1, 2, 1, 3},
      {"parent at height 5", {0, 5, 0}, 1, 1, 2, 6, 8},
      // The first step is in the parent's space, the lift in world units.
      {"parent scaled by 2", {0, 0, 0}, 2, 1, 2, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.parent->GetTransform().SetPosition(c.parentPosition);
    rig.parent->GetTransform().SetLocalScale(glm::vec3(c.parentScale));
    // The text object is destroyed during the test, so its life is checked through this reference,
    // which then yields null; the raw pointer in the rig would dangle.
    const engine::Ref<engine::GameObject> text(rig.text);
    rig.Frames();
    rig.anim->Load("+25", c.up, c.yMove);
    EXPECT_EQ(rig.mesh->Text, "+25");
    EXPECT_NEAR(rig.text->GetTransform().Position().y, c.atOnce, 1e-5f);
    // Half of the second has passed, so the height must lie strictly between start and end.
    // Without a lift both are equal and the check is skipped.
    rig.Frames(30);
    if (c.yMove != 0.0f) {
      const float y = rig.text->GetTransform().Position().y;
      EXPECT_GT(y, c.atOnce);
      EXPECT_LT(y, c.atEnd);
    }
    rig.Frames(29);
    ASSERT_TRUE(text.Get()) << "still there just before the second is over";
    // At constant speed a lift of 2 would still be 2 / 60 = 0.033 short after 59 frames, outside
    // the tolerance, so the motion has to slow down towards its end.
    EXPECT_NEAR(rig.text->GetTransform().Position().y, c.atEnd, 0.02f);
    // Goes one frame past the full second, so rounding in the summed frame times can't leave the
    // lift unfinished.
    rig.Frames(2);
    EXPECT_FALSE(text.Get()) << "gone once the lift is over";
  }
}

TEST(TextAnimation3D, WithoutLoadTheTextStaysUntilCleared) {
  Rig rig;
  const engine::Ref<engine::GameObject> text(rig.text);
  // Two seconds is twice the length of a lift, which shows that the removal is started by Load and
  // not by the component's age.
  rig.Frames(120);
  ASSERT_TRUE(text.Get());
  rig.anim->Clear();
  EXPECT_TRUE(text.Get()) << "removed at the end of the frame, not at once";
  rig.Frames();
  EXPECT_FALSE(text.Get());
}

TEST(TextAnimation3D, FacesAwayFromTheMainCameraWhereverItMoves) {
  Rig rig;
  rig.text->GetTransform().SetPosition({0, 0, 0});
  rig.Frames();
  const auto forward = [&] { return rig.text->GetTransform().Forward(); };
  // Forward points from the camera to the text: from z -10 to 0 is +z.
  EXPECT_NEAR(forward().z, 1.0f, 1e-5f);
  rig.camera->GetTransform().SetPosition({0, 0, 10});
  rig.Frames();
  EXPECT_NEAR(forward().z, -1.0f, 1e-5f) << "turned in the next frame";
  rig.camera->GetTransform().SetPosition({10, 0, 0});
  rig.Frames();
  EXPECT_NEAR(forward().x, -1.0f, 1e-5f);

  // The camera that carries the brain (the camera manager's main camera) wins over the engine's.
  engine::GameObject* other = rig.world.CreateObject("Other");
  // The small z offset keeps the direction off the exact vertical, where a look rotation has no
  // unique roll.
  other->GetTransform().SetPosition({0, 10, 0.001f});
  // This object has a brain but no camera component, and the first camera still stands at x 10, so
  // looking down can only come from the brain's position.
  other->AddComponent<engine::CameraBrain>();
  rig.Frames();
  EXPECT_LT(forward().y, -0.99f) << "looks down, away from the camera above";
}

TEST(TextAnimation3D, WithoutAnyCameraTheFacingStays) {
  testutil::TestWorld world;
  engine::GameObject* text = world.CreateObject("Text");
  text->AddComponent<TextAnimation3D>();
  // Starts sideways, so a turn to another direction would show.
  text->GetTransform().SetForward({1, 0, 0});
  world.Step(kFrame);
  EXPECT_NEAR(text->GetTransform().Forward().x, 1.0f, 1e-5f);
}

}  // namespace
