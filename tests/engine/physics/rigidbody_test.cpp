// Bodies: switching kinematic and dynamic, moves by code, compounds and scale, the hierarchy
// rule, ownership that follows re-parenting, and loading physics components from templates.
#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/physics/ragdoll.h"

#include "engine/core/log.h"
#include "engine/physics/character_joint.h"
#include "engine/serial/object_template.h"
#include "physics_test_helpers.h"

namespace {

using physics_test::Body;
using physics_test::Recorder;
using physics_test::Scene;

// Runs small physics scenes in 0.02 s steps and compares poses, velocities, contact counts and
// collider ownership with values worked out by hand. Each test builds its own Scene, changes
// objects through their Transform or Rigidbody, and then calls Steps, because contacts and queued
// moves are worked out in a step. Recorder components count the collision and trigger callbacks.
// The last test builds its objects from JSON instead and also checks the messages for rejected
// field values.
TEST(Rigidbody, KinematicTurnedDynamicFallsFromRestUnlessGivenAVelocity) {
  Scene s;
  s.physics.SetGravity({0, -10, 0});
  auto* walker = s.Box("walker", {0, 5, 0}, {1, 1, 1}, Body::Kinematic);
  auto* thrown = s.Box("thrown", {10, 5, 0}, {1, 1, 1}, Body::Kinematic);
  auto* rw = walker->GetComponent<engine::Rigidbody>();
  auto* rt = thrown->GetComponent<engine::Rigidbody>();
  for (int i = 0; i < 10; ++i) {
    walker->GetTransform().Translate({0, 0, 0.1f});
    thrown->GetTransform().Translate({0, 0, 0.1f});
    s.Steps(1);
  }
  // A kinematic body's velocity is measured from its moves: 0.1 m in each 0.02 s step gives 5 m/s.
  EXPECT_NEAR(rw->Velocity().z, 5.0f, 1e-3f);
  rt->SetVelocity({0, 0, 99});
  EXPECT_EQ(rt->Velocity().z, rw->Velocity().z) << "a kinematic body ignores velocity requests";

  // The walker gets no velocity after the switch, so the 5 m/s measured while it was kinematic
  // must not carry over. Only the thrown body is given one, and that call has to come after
  // IsKinematic is cleared to count.
  rw->IsKinematic = false;
  rw->UseGravity = true;
  rt->IsKinematic = false;
  rt->UseGravity = true;
  rt->SetVelocity({0, 10, 2});
  EXPECT_EQ(rt->Velocity(), glm::vec3(0, 10, 2)) << "applies from the next step";
  s.Steps(10);
  EXPECT_NEAR(walker->GetTransform().Position().z, 1.0f, 1e-4f) << "dropped straight down";
  // Velocity is updated before position, so step n falls n * 10 * 0.02 * 0.02 m. Over ten steps
  // the factors 1 to 10 add up to 55, a drop of 0.22 m.
  EXPECT_NEAR(walker->GetTransform().Position().y, 5.0f - 10.0f * 0.02f * 0.02f * 55.0f, 1e-3f);
  EXPECT_NEAR(thrown->GetTransform().Position().z, 1.0f + 2.0f * 0.2f, 1e-4f);
  // Rising at 10 m/s for 0.2 s gives 2 m, less the 0.22 m drop, so it ends near 6.78; the loose
  // bound only has to rule out a fall from rest.
  EXPECT_GT(thrown->GetTransform().Position().y, 5.5f);
}

TEST(Rigidbody, CodeMovesTeleportDynamicBodiesKeepingTheirVelocity) {
  Scene s;
  auto* ball = s.Sphere("ball", {0, 0, 0}, 0.5f, Body::Dynamic);
  auto* rb = ball->GetComponent<engine::Rigidbody>();
  rb->SetVelocity({1, 0, 0});
  s.Steps(10);
  ball->GetTransform().SetPosition({0, 7, 0});
  s.Steps(1);
  // Counted from the new position: one step at 1 m/s adds 0.02 m to x = 0. The 0.2 m travelled
  // before the teleport is gone, but the velocity is not.
  EXPECT_NEAR(ball->GetTransform().Position().x, 0.02f, 1e-5f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 7.0f, 1e-5f);
  rb->MovePosition({5, 5, 5});
  EXPECT_NEAR(ball->GetTransform().Position().y, 7.0f, 1e-5f) << "a move waits for the step";
  s.Steps(1);
  // The step applies the queued move and then still integrates the velocity, hence 5 + 0.02 and
  // not 5.
  EXPECT_NEAR(ball->GetTransform().Position().x, 5.02f, 1e-5f);
  EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-5f);
  // VelocityChange adds to the velocity directly, without dividing by mass, so z becomes exactly 2
  // after the step.
  rb->AddForce({0, 0, 2}, engine::ForceMode::VelocityChange);
  s.Steps(1);
  EXPECT_NEAR(rb->Velocity().z, 2.0f, 1e-5f);
}

TEST(Rigidbody, CompoundAndScaledShapesRestOnTheirFullExtent) {
  Scene s;
  s.physics.SetGravity({0, -10, 0});
  s.Box("ground", {0, -0.5f, 0}, {40, 1, 40});
  // A dumbbell: two child boxes 2 m apart; the mass centre lies between them, so it rests level.
  auto* bell = s.Object("bell", {0, 3, 0});
  // The body is added before its boxes exist, so colliders that appear later under it must still
  // join its shape.
  Scene::AddBody(bell, Body::Dynamic, true);
  s.Box("left", {-1, 0, 0}, {0.5f, 0.5f, 0.5f}, Body::None, false, &bell->GetTransform());
  s.Box("right", {1, 0, 0}, {0.5f, 0.5f, 0.5f}, Body::None, false, &bell->GetTransform());
  // A unit box on an object scaled three times.
  auto* big = s.Box("big", {10, 4, 0}, {1, 1, 1}, Body::Dynamic);
  big->GetComponent<engine::Rigidbody>()->UseGravity = true;
  // Scaled after the collider and body were added, so the shape has to follow the change: half of
  // 1 * 3 puts the centre at 1.5 on the ground, whose top is at y = 0.
  big->GetTransform().SetLocalScale({3, 3, 3});
  s.Steps(200);
  EXPECT_TRUE(bell->GetComponent<engine::Rigidbody>()->IsSleeping()) << "a resting compound settles";
  EXPECT_NEAR(bell->GetTransform().Position().y, 0.25f, 0.02f);
  EXPECT_NEAR(bell->GetTransform().Up().y, 1.0f, 1e-3f) << "level";
  EXPECT_NEAR(bell->GetTransform().Position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(big->GetTransform().Position().y, 1.5f, 0.02f);
  // Only bell and big have a Rigidbody. The two child boxes belong to bell's body, and the ground
  // is a collider without one.
  EXPECT_EQ(s.physics.BodyCount(), 2);
}

TEST(Rigidbody, DynamicBodiesUnderDynamicBodiesMoveOnTheirOwn) {
  Scene s;
  s.physics.SetGravity({0, -10, 0});
  // A falling parent with a child body that flies sideways: the child's pose is its own, not its
  // parent's motion added on top.
  auto* parent = s.Sphere("parent", {0, 10, 0}, 0.5f, Body::Dynamic);
  parent->GetComponent<engine::Rigidbody>()->UseGravity = true;
  auto* child = s.Sphere("child", {0, 0, 2}, 0.5f, Body::Dynamic, false, &parent->GetTransform());
  child->GetComponent<engine::Rigidbody>()->SetVelocity({1, 0, 0});
  s.Steps(20);
  // The sum of 1 to 20 is 20 * 21 / 2 = 210, times 10 * 0.02 * 0.02, which makes 0.84 m.
  const float drop = 10.0f * 0.02f * 0.02f * 20 * 21 / 2;
  EXPECT_NEAR(parent->GetTransform().Position().y, 10.0f - drop, 1e-3f);
  EXPECT_NEAR(child->GetTransform().Position().y, 10.0f, 1e-3f) << "no gravity on the child";
  EXPECT_NEAR(child->GetTransform().Position().x, 0.4f, 1e-3f);
  // The child stays at world height 10 while its parent sinks to 9.16, so its local height must
  // grow by the same 0.84 m to keep the world pose.
  EXPECT_NEAR(child->GetTransform().LocalPosition().y, drop, 1e-3f);
}

TEST(Rigidbody, RagdollBonesDoNotTouchEachOtherButCarriedBodiesDo) {
  Scene s;
  // Bones of one ragdoll overlap at their joints; they must not push each other apart.
  auto* hips = s.Box("hips", {0, 0, 0}, {1, 1, 1}, Body::Dynamic);
  // Unit boxes with centres 0.6 m apart overlap by 0.4 m, so without the ragdoll rule the spine's
  // recorder would count a collision.
  auto* spine = s.Box("spine", {0, 0.6f, 0}, {1, 1, 1}, Body::Dynamic, false, &hips->GetTransform());
  hips->AddComponent<engine::Ragdoll>()->SetRagdollActive(true);
  auto* boneLog = spine->AddComponent<Recorder>();
  // A rider resting on the mount carried under her: the touch is reported (it is the landing).
  auto* rider = s.Box("rider", {5, 0, 0}, {1, 1, 1}, Body::Dynamic);
  // The mount overlaps the rider by 0.2 m and is likewise a child body, but no Ragdoll is
  // involved. Being parent and child alone must not suppress the contact.
  s.Box("mount", {0, -0.8f, 0}, {1, 1, 1}, Body::Kinematic, false, &rider->GetTransform());
  auto* riderLog = rider->AddComponent<Recorder>();
  s.Steps(2);
  EXPECT_EQ(boneLog->collisions, 0);
  EXPECT_GE(riderLog->collisions, 1);
}

TEST(Rigidbody, ColliderOwnershipFollowsReparenting) {
  Scene s;
  auto* player = s.Object("player", {0, 0, 0});
  Scene::AddBody(player, Body::Kinematic);
  // The marker has no body of its own and sits exactly where the wall stands, so from here on only
  // its ownership decides whether the two meet.
  auto* marker = s.Box("marker", {0, 0, 3}, {0.5f, 0.5f, 0.5f}, Body::None, true, &player->GetTransform());
  auto* wall = s.Box("wall", {0, 0, 3}, {1, 1, 1});
  auto* markerLog = marker->AddComponent<Recorder>();
  s.Steps(1);
  EXPECT_EQ(markerLog->enters, 1) << "a trigger under a body counts as having one";
  auto* collider = marker->GetComponent<engine::Collider>();
  EXPECT_EQ(collider->AttachedRigidbody(), player->GetComponent<engine::Rigidbody>());
  // The player is at the origin, so detaching leaves the marker inside the wall. The exit below
  // therefore comes from losing the body, not from moving apart.
  marker->GetTransform().SetParent(nullptr, true);
  s.Steps(1);
  EXPECT_EQ(collider->AttachedRigidbody(), nullptr);
  EXPECT_EQ(markerLog->exits, 1) << "a static trigger and a static wall do not meet";
  marker->GetTransform().SetParent(&wall->GetTransform(), true);
  // The wall gets its body after the marker became its child, so colliders already below it must
  // be taken over by the new body.
  Scene::AddBody(wall, Body::Kinematic);
  s.Steps(1);
  EXPECT_EQ(collider->AttachedRigidbody(), wall->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(markerLog->enters, 1) << "colliders of one body never meet";
}

TEST(PhysicsTemplates, LoadAndCheckPhysicsComponents) {
  // The Arm's Rigidbody leaves out every field and so loads with its defaults. Its joint's ".." is
  // a path relative to the Arm, which leads to the root object.
  const char* good = R"({"name": "Rig", "components": [
      {"type": "Rigidbody", "fields": {"Mass": 2, "IsKinematic": true, "UseGravity": false, "Drag": 0.5}},
      {"type": "BoxCollider", "fields": {"Size": [1, 2, 3], "Center": [0, 1, 0], "IsTrigger": true}}],
    "children": [{"name": "Arm", "components": [
      {"type": "Rigidbody", "fields": {}},
      {"type": "CapsuleCollider", "fields": {"Radius": 0.2, "Height": 1, "Direction": 0}},
      {"type": "CharacterJoint", "fields": {"ConnectedBody": "..", "Anchor": [0, 0.5, 0], "SwingLimit": 20}}]}]})";
  std::string error;
  auto rig = engine::ObjectTemplate::Parse(good, "Rig.json", testutil::AllTypes(), nullptr, error);
  ASSERT_TRUE(rig) << error;
  Scene s;
  engine::GameObject* root = rig->Instantiate(s.world);
  ASSERT_TRUE(root);
  auto* rb = root->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(rb->Mass, 2.0f);
  EXPECT_TRUE(rb->IsKinematic);
  auto* box = root->GetComponent<engine::BoxCollider>();
  EXPECT_TRUE(box->IsTrigger);
  EXPECT_EQ(box->Size, glm::vec3(1, 2, 3));
  auto* joint = root->GetTransform().Find("Arm")->Object().GetComponent<engine::CharacterJoint>();
  // The path was resolved to the parent's Rigidbody within this instance, the same component as
  // rb.
  EXPECT_EQ(joint->ConnectedBody.Get(), rb);
  EXPECT_EQ(joint->SwingLimit, 20.0f);
  s.Steps(1);
  EXPECT_EQ(s.physics.BodyCount(), 2);

  struct Bad {
    const char* json;
    const char* problem;
  };
  // Each entry has a single wrong field, so the error can only be about that one. The problem text
  // is a fragment searched for in the message, so its wording around it may change.
  const Bad bad[] = {
      {R"({"name": "X", "components": [{"type": "Rigidbody", "fields": {"Mass": 0}}]})", "Mass must be greater than 0"},
      {R"({"name": "X", "components": [{"type": "BoxCollider", "fields": {"Size": [1, -1, 1]}}]})", "Size must not be negative"},
      {R"({"name": "X", "components": [{"type": "SphereCollider", "fields": {"Radius": -2}}]})", "Radius must not be negative"},
      {R"({"name": "X", "components": [{"type": "CapsuleCollider", "fields": {"Direction": 3}}]})", "Direction must be"},
      {R"({"name": "X", "components": [{"type": "BoxCollider", "fields": {"IsTrigger": 3}}]})", "IsTrigger"},
  };
  for (const Bad& b : bad) {
    std::string err;
    EXPECT_FALSE(engine::ObjectTemplate::Parse(b.json, "Bad.json", testutil::AllTypes(), nullptr, err)) << b.json;
    // The message must also name the source passed to Parse, so that a faulty template can be
    // found.
    EXPECT_NE(err.find("Bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find(b.problem), std::string::npos) << err;
  }
}

}  // namespace
