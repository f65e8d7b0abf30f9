// A small jointed body that collapses, settles, is put back and collapses again; and the same
// scene run twice gives the same world bit for bit.
#include <gtest/gtest.h>

#include "engine/physics/character_joint.h"
#include "engine/physics/ragdoll.h"
#include "physics_test_helpers.h"

namespace {

using physics_test::Body;
using physics_test::Scene;

// Hips at 2 m with a spine and head above and two legs below, all boxes, colliders switched off
// as authored (a character animates with its bones kinematic and its ragdoll colliders off).
// With compoundBones each bone also carries a smaller box on a child object.
struct Figure {
  explicit Figure(bool compoundBones = false) : compound(compoundBones) { Build(); }
  bool compound;
  Scene s;
  engine::GameObject* root = s.Object("Figure", {0, 0, 0});
  engine::GameObject* hips = nullptr;
  engine::GameObject* spine = nullptr;
  engine::GameObject* head = nullptr;
  engine::GameObject* legL = nullptr;
  engine::GameObject* legR = nullptr;
  engine::Ragdoll* ragdoll = nullptr;

  void Build() {
    hips = Bone("Hips", {0, 2, 0}, root, {0.6f, 0.3f, 0.3f});
    spine = Bone("Spine", {0, 0.5f, 0}, hips, {0.5f, 0.6f, 0.3f});
    head = Bone("Head", {0, 0.55f, 0}, spine, {0.3f, 0.3f, 0.3f});
    legL = Bone("LegL", {-0.2f, -0.55f, 0}, hips, {0.2f, 0.8f, 0.2f});
    legR = Bone("LegR", {0.2f, -0.55f, 0}, hips, {0.2f, 0.8f, 0.2f});
    s.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Join(spine, hips, {0, -0.25f, 0});
    Join(head, spine, {0, -0.2f, 0});
    Join(legL, hips, {0, 0.4f, 0});
    Join(legR, hips, {0, 0.4f, 0});
    ragdoll = root->AddComponent<engine::Ragdoll>();
  }
  engine::GameObject* Bone(const char* name, glm::vec3 local, engine::GameObject* parent, glm::vec3 size) {
    engine::GameObject* b = s.Box(name, local, size, Body::Kinematic, false, &parent->GetTransform());
    b->GetComponent<engine::Rigidbody>()->UseGravity = true;
    b->GetComponent<engine::Rigidbody>()->Mass = size.x * size.y * size.z * 100.0f;
    b->GetComponent<engine::Collider>()->SetEnabled(false);
    if (compound) s.Box("Inner", {0, 0.1f, 0}, 0.5f * size, Body::None, false, &b->GetTransform())->GetComponent<engine::Collider>()->SetEnabled(false);
    return b;
  }
  static void Join(engine::GameObject* bone, engine::GameObject* parent, glm::vec3 anchor) {
    auto* j = bone->AddComponent<engine::CharacterJoint>();
    j->ConnectedBody = parent->GetComponent<engine::Rigidbody>();
    j->Anchor = anchor;
    j->Axis = {0, 1, 0};
  }
  void Collapse() {
    ragdoll->SetRagdollActive(true);
    ragdoll->SetCollidersEnabled(true);
  }
  [[nodiscard]] std::vector<engine::GameObject*> Bones() const { return {hips, spine, head, legL, legR}; }
  // The lowest point of a bone's box, whatever its orientation.
  static float Bottom(engine::GameObject* bone) {
    const glm::vec3 half = 0.5f * bone->GetComponent<engine::BoxCollider>()->Size;
    float low = 1e9f;
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
      low = std::min(low, bone->GetTransform().TransformPoint(corner).y);
    }
    return low;
  }
};

void ExpectSettledOnTheGround(Figure& f) {
  EXPECT_LT(f.ragdoll->MaxBoneSpeed(), 0.05f);
  for (engine::GameObject* b : f.Bones()) {
    EXPECT_TRUE(b->GetComponent<engine::Rigidbody>()->IsSleeping()) << b->Name() << " still jitters";
    EXPECT_GT(Figure::Bottom(b), -0.05f) << b->Name() << " sank into the ground";
    EXPECT_LT(b->GetTransform().Position().y, 1.0f) << b->Name() << " is still standing";
  }
  // The joints hold: each leg's top stays at the hips.
  const glm::vec3 legTop = f.legL->GetTransform().TransformPoint({0, 0.4f, 0});
  const glm::vec3 hipSocket = f.hips->GetTransform().TransformPoint({-0.2f, -0.15f, 0});
  EXPECT_LT(glm::distance(legTop, hipSocket), 0.05f);
}

TEST(Ragdoll, KinematicBonesFollowTheirTransformsUntilActivated) {
  Figure f;
  f.s.Steps(50);
  EXPECT_EQ(f.ragdoll->BoneCount(), 5);
  EXPECT_NEAR(f.hips->GetTransform().Position().y, 2.0f, 1e-6f);
  f.root->GetTransform().SetPosition({3, 0, 0});  // the character walks: the bones go with it
  f.s.Steps(1);
  EXPECT_NEAR(f.head->GetTransform().Position().x, 3.0f, 1e-6f);
  EXPECT_FALSE(f.ragdoll->IsRagdollActive());
  EXPECT_EQ(f.s.physics.BodyCount(), 0) << "idle bones stay out of the simulation";
}

// Idle bones cost nothing, yet a bone collider switched on while idle still belongs to its bone
// (a kinematic body that carries it), and a collapse brings every bone in and a reset takes them out.
TEST(Ragdoll, IdleBonesJoinTheSimulationOnlyWhenNeeded) {
  Figure f;
  auto* headCollider = f.head->GetComponent<engine::Collider>();
  headCollider->SetEnabled(true);
  f.s.Steps(1);
  EXPECT_EQ(headCollider->AttachedRigidbody(), f.head->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(f.s.physics.BodyCount(), 1);
  headCollider->SetEnabled(false);
  f.Collapse();
  f.s.Steps(1);
  EXPECT_EQ(f.s.physics.BodyCount(), 5);
  f.ragdoll->ResetToAuthored();
  f.s.Steps(1);
  EXPECT_EQ(f.s.physics.BodyCount(), 0);
}

class RagdollBones : public ::testing::TestWithParam<bool> {};

TEST_P(RagdollBones, CollapseAndSettleAboveTheGround) {
  Figure f(GetParam());
  f.s.Steps(5);
  f.Collapse();
  EXPECT_TRUE(f.ragdoll->IsRagdollActive());
  f.s.Steps(15);
  EXPECT_GT(f.ragdoll->MaxBoneSpeed(), 1.0f) << "falling";
  f.s.Steps(400);  // 8 s
  ExpectSettledOnTheGround(f);
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoCollidersPerBone, RagdollBones, ::testing::Bool());

TEST(Ragdoll, ResetToAuthoredRestoresPoseAndStateAndCanCollapseAgain) {
  Figure f;
  std::vector<std::pair<glm::vec3, glm::quat>> authored;
  for (engine::GameObject* b : f.Bones())
    authored.emplace_back(b->GetTransform().LocalPosition(), b->GetTransform().LocalRotation());
  f.Collapse();
  f.s.Steps(300);
  ASSERT_LT(f.hips->GetTransform().Position().y, 1.0f);

  f.ragdoll->ResetToAuthored();
  f.s.Steps(50);
  EXPECT_FALSE(f.ragdoll->IsRagdollActive());
  const auto bones = f.Bones();
  for (size_t i = 0; i < bones.size(); ++i) {
    const engine::Transform& t = bones[i]->GetTransform();
    EXPECT_EQ(t.LocalPosition(), authored[i].first) << bones[i]->Name();
    EXPECT_EQ(t.LocalRotation(), authored[i].second) << bones[i]->Name();
    EXPECT_TRUE(bones[i]->GetComponent<engine::Rigidbody>()->IsKinematic);
    EXPECT_FALSE(bones[i]->GetComponent<engine::Collider>()->Enabled()) << "as authored";
  }

  f.Collapse();
  f.s.Steps(400);
  ExpectSettledOnTheGround(f);
}

// A ragdoll made before its skeleton (built by code) has nothing to move until it captures again;
// the second capture replaces the first, bones, colliders and joints alike.
TEST(Ragdoll, CapturesASkeletonBuiltAfterIt) {
  Scene s;
  engine::GameObject* root = s.Object("Figure", {0, 0, 0});
  auto* ragdoll = root->AddComponent<engine::Ragdoll>();
  EXPECT_EQ(ragdoll->BoneCount(), 0);
  ragdoll->ResetToAuthored();
  ragdoll->SetRagdollActive(true);
  EXPECT_EQ(ragdoll->MaxBoneSpeed(), 0.0f);
  ragdoll->SetRagdollActive(false);

  engine::GameObject* hips = s.Box("Hips", {0, 2, 0}, {0.6f, 0.3f, 0.3f}, Body::Kinematic, false, &root->GetTransform());
  engine::GameObject* spine = s.Box("Spine", {0, 0.5f, 0}, {0.5f, 0.6f, 0.3f}, Body::Kinematic, false, &hips->GetTransform());
  spine->GetComponent<engine::Collider>()->SetEnabled(false);
  auto* joint = spine->AddComponent<engine::CharacterJoint>();
  joint->ConnectedBody = hips->GetComponent<engine::Rigidbody>();
  ragdoll->CaptureAuthoredPose();
  EXPECT_EQ(ragdoll->BoneCount(), 2);
  s.Steps(1);
  EXPECT_EQ(s.physics.BodyCount(), 1) << "the idle spine and its joint stay out; the hips' collider is on";

  spine->GetTransform().SetLocalPosition({1, 1, 1});
  ragdoll->SetCollidersEnabled(true);
  ragdoll->ResetToAuthored();
  EXPECT_EQ(spine->GetTransform().LocalPosition(), glm::vec3(0, 0.5f, 0));
  EXPECT_TRUE(hips->GetComponent<engine::Collider>()->Enabled());
  EXPECT_FALSE(spine->GetComponent<engine::Collider>()->Enabled()) << "as captured";
  ragdoll->SetRagdollActive(true);
  s.Steps(1);
  EXPECT_EQ(s.physics.BodyCount(), 2);
}

// Carriers walking through volumes, a thrown body and a collapsing figure, twice.
uint64_t RunBusyScene() {
  Figure f;
  f.s.physics.SetGravity({0, -25, 0});
  for (int i = 0; i < 5; ++i) f.s.Box("Volume" + std::to_string(i), {0, 0.5f, 4.0f + 3 * i}, {3, 1, 1}, Body::None, true);
  std::vector<engine::GameObject*> walkers;
  for (int i = 0; i < 4; ++i) walkers.push_back(f.s.Box("Walker" + std::to_string(i), {-3.0f + 2 * i, 0.5f, 2}, {0.6f, 1, 0.6f}, Body::Kinematic));
  auto* ball = f.s.Sphere("Ball", {0, 1, 0}, 0.3f, Body::Dynamic);
  ball->GetComponent<engine::Rigidbody>()->UseGravity = true;
  ball->GetComponent<engine::Rigidbody>()->SetVelocity({0.3f, 9, 4});
  f.s.world.GetTime().fixedDeltaTime = 1.0f / 60.0f;
  for (int frame = 0; frame < 240; ++frame) {
    for (auto* w : walkers) w->GetTransform().Translate({0, 0, 2.0f / 60.0f});
    if (frame == 30) f.Collapse();
    f.s.world.Step(1.0f / 60.0f);
  }
  return f.s.world.StateHash();
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameWorld) { EXPECT_EQ(RunBusyScene(), RunBusyScene()); }

}  // namespace
