// Which pairs report which contact calls, to whom, and what happens when colliders are switched
// off, deactivated or destroyed around and inside the callbacks.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "physics_test_helpers.h"

namespace {

using physics_test::Body;
using physics_test::Recorder;
using physics_test::Scene;

// One collider of a pair. Body::None leaves it without a rigidbody, which makes it static.
struct Side {
  Body body;
  bool trigger;
};

struct PairCase {
  // Becomes part of the test's name, so it has to be unique and may hold only letters, digits and
  // underscores.
  const char* name;
  Side a, b;
  int triggerEnters;  // per side
  int collisions;     // per side
};

class ContactPairs : public ::testing::TestWithParam<PairCase> {};

// Two overlapping unit boxes, one step: both sides get the same calls or none.
TEST_P(ContactPairs, ReportTheRightCallsToBothSides) {
  const PairCase& c = GetParam();
  Scene s;
  auto* a = s.Box("A", {0, 0, 0}, {1, 1, 1}, c.a.body, c.a.trigger);
  // The centres are 0.5 apart and each box reaches 0.5 from its centre, so they overlap from the
  // start and the first step must already report them.
  auto* b = s.Box("B", {0.5f, 0, 0}, {1, 1, 1}, c.b.body, c.b.trigger);
  auto* ra = a->AddComponent<Recorder>();
  auto* rb = b->AddComponent<Recorder>();
  s.Steps(1);
  EXPECT_EQ(ra->enters, c.triggerEnters);
  EXPECT_EQ(rb->enters, c.triggerEnters);
  EXPECT_EQ(ra->collisions, c.collisions);
  EXPECT_EQ(rb->collisions, c.collisions);
  // The log may be empty for the other pairs, and front() needs an entry.
  if (c.triggerEnters) {
    EXPECT_EQ(ra->log.front(), "enter B");
    EXPECT_EQ(rb->log.front(), "enter A");
  }
}

// A collision needs two solid sides, at least one of them dynamic. A trigger call needs a trigger
// on either side and a body on at least one, for which a kinematic one is enough. Two colliders
// without bodies never report, whether they are triggers or not.
INSTANTIATE_TEST_SUITE_P(
    Table, ContactPairs,
    ::testing::Values(PairCase{"DynamicVsStatic", {Body::Dynamic, false}, {Body::None, false}, 0, 1},
                      PairCase{"DynamicVsKinematic", {Body::Dynamic, false}, {Body::Kinematic, false}, 0, 1},
                      PairCase{"DynamicVsDynamic", {Body::Dynamic, false}, {Body::Dynamic, false}, 0, 1},
                      PairCase{"KinematicVsKinematic", {Body::Kinematic, false}, {Body::Kinematic, false}, 0, 0},
                      PairCase{"KinematicVsStatic", {Body::Kinematic, false}, {Body::None, false}, 0, 0},
                      PairCase{"KinematicVsStaticTrigger", {Body::Kinematic, false}, {Body::None, true}, 1, 0},
                      PairCase{"DynamicVsStaticTrigger", {Body::Dynamic, false}, {Body::None, true}, 1, 0},
                      PairCase{"KinematicTriggerVsStatic", {Body::Kinematic, true}, {Body::None, false}, 1, 0},
                      PairCase{"KinematicTriggerVsStaticTrigger", {Body::Kinematic, true}, {Body::None, true}, 1, 0},
                      PairCase{"StaticVsStaticTrigger", {Body::None, false}, {Body::None, true}, 0, 0},
                      PairCase{"StaticTriggerVsStaticTrigger", {Body::None, true}, {Body::None, true}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A kinematic ball closes on a kinematic box walking ahead of it, then turns dynamic and is
// launched up and on: the solver pushes it back at points still a little apart, before their gap
// ever closes. A push is a touch: one collision on each side (the rider bounced off a carrier in
// her way without landing on him).
TEST(ContactDispatch, ABodyPushedBeforeTheGapClosesCollides) {
  Scene s;
  // Behind the box's back face at z = -0.4 by the ball's radius and a gap of 0.315. The three
  // kinematic steps below close (5 - 3) * 0.02 = 0.04 each, which leaves about 0.195 when the ball
  // turns dynamic.
  auto* ball = s.Sphere("Ball", {0.0f, 1.15f, -0.4f - 0.45f - 0.315f}, 0.45f, Body::Kinematic);
  auto* box = s.Box("Box", {0.0f, 0.95f, 0.0f}, {0.8f, 1.9f, 0.8f}, Body::Kinematic);
  auto* ballCalls = ball->AddComponent<Recorder>();
  auto* boxCalls = box->AddComponent<Recorder>();
  auto* ballBody = ball->GetComponent<engine::Rigidbody>();
  auto* boxBody = box->GetComponent<engine::Rigidbody>();
  const auto step = [&](float ballSpeed) {
    // Only a kinematic ball is moved by hand; once it is dynamic its velocity carries it, and
    // ballSpeed no longer matters.
    if (ballBody->IsKinematic) ballBody->MovePosition(ball->GetTransform().Position() + glm::vec3(0, 0, ballSpeed * 0.02f));
    boxBody->MovePosition(box->GetTransform().Position() + glm::vec3(0, 0, 3.0f * 0.02f));
    s.Steps(1);
  };
  for (int i = 0; i < 3; ++i) step(5.0f);
  ASSERT_EQ(ballCalls->collisions, 0) << "two kinematic bodies never collide";
  ballBody->IsKinematic = false;
  ballBody->UseGravity = true;
  ballBody->SetVelocity({-2.0f, 10.0f, 6.0f});
  float pushedBack = 0.0f;
  for (int i = 0; i < 30; ++i) {
    const float before = ballBody->Velocity().z;
    step(0.0f);
    // Keeps the largest loss of forward speed in one step, the sign that the solver pushed the
    // ball back.
    pushedBack = std::max(pushedBack, before - ballBody->Velocity().z);
  }
  // Guards the setup: without a real push the counts below would say nothing about contacts
  // reported before the gap closes.
  ASSERT_GT(pushedBack, 1.0f) << "the box no longer stops the ball: this case tests nothing";
  EXPECT_EQ(ballCalls->collisions, 1);
  EXPECT_EQ(boxCalls->collisions, 1);
}

TEST(ContactDispatch, EnterStayExitAsABodyCrossesAVolume) {
  Scene s;
  auto* volume = s.Box("Volume", {0, 0, 0}, {1, 1, 1}, Body::None, true);
  auto* runner = s.Sphere("Runner", {-2, 0, 0}, 0.25f, Body::Kinematic);
  auto* rv = volume->AddComponent<Recorder>();
  // The runner starts at x = -2 and moves 0.1 before each step, so it is at -0.7 in step 13 and at
  // 0.7 in step 27.
  for (int i = 0; i < 40; ++i) {
    runner->GetTransform().Translate({0.1f, 0, 0});
    s.Steps(1);
  }
  // Touching from x = -0.75 to 0.75 (exclusive): steps 13..27.
  EXPECT_EQ(rv->enters, 1);
  EXPECT_EQ(rv->exits, 1);
  // Of the fifteen touching steps the first is the enter and the other fourteen are stays; the
  // exit comes in step 28, at x = 0.8.
  EXPECT_EQ(rv->stays, 14);
  ASSERT_FALSE(rv->log.empty());
  EXPECT_EQ(rv->log.front(), "enter Runner");
  EXPECT_EQ(rv->log.back(), "exit Runner");
}

TEST(ContactDispatch, ColliderOnAChildReportsToItsObjectAndToItsBodysObject) {
  Scene s;
  auto* carrier = s.Object("Carrier", {0, 0, 0});
  Scene::AddBody(carrier, Body::Kinematic);
  // The probe has no body of its own and counts as part of the carrier's. Without that, probe and
  // ground would be two static colliders and report nothing. Its lower side at y = -0.6 reaches
  // 0.1 into the ground, whose top is at -0.5.
  auto* probe = s.Box("Probe", {0, -0.5f, 0}, {0.2f, 0.2f, 0.2f}, Body::None, false, &carrier->GetTransform());
  auto* volume = s.Box("Ground", {0, -1, 0}, {4, 1, 4}, Body::None, true);
  auto* onCarrier = carrier->AddComponent<Recorder>();
  auto* onProbe = probe->AddComponent<Recorder>();
  auto* onVolume = volume->AddComponent<Recorder>();
  s.Steps(1);
  // Comparing the whole log also shows that the call came once and that nothing else was reported.
  EXPECT_EQ(onCarrier->log, std::vector<std::string>{"enter Ground"});
  EXPECT_EQ(onProbe->log, std::vector<std::string>{"enter Ground"});
  EXPECT_EQ(onVolume->log, std::vector<std::string>{"enter Probe"}) << "the other collider is the child itself";
  EXPECT_EQ(probe->GetComponent<engine::Collider>()->AttachedRigidbody(), carrier->GetComponent<engine::Rigidbody>());
}

TEST(ContactDispatch, CollisionCarriesTheOtherSideAndTheGeometry) {
  Scene s;
  s.physics.SetGravity({0, -10, 0});
  auto* floor = s.Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  auto* ball = s.Sphere("Ball", {0, 2, 0}, 0.5f, Body::Dynamic);
  auto* rb = ball->GetComponent<engine::Rigidbody>();
  rb->UseGravity = true;
  rb->SetVelocity({0, -5, 0});
  auto* onBall = ball->AddComponent<Recorder>();
  auto* onFloor = floor->AddComponent<Recorder>();
  // The ball falls 1.5 before it touches, which takes about a quarter of a second; the remaining
  // steps let it rest, where a second enter would show.
  s.Steps(60);
  ASSERT_EQ(onBall->collisions, 1) << "one enter for a ball that lands and rests";
  ASSERT_EQ(onFloor->collisions, 1);
  const engine::Collision& c = onBall->lastCollision;
  EXPECT_EQ(c.gameObject, floor);
  // The floor has a collider but no rigidbody.
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
  EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
  // Seen from the ball, this is its own velocity against the still floor: it starts at -5 and
  // gains speed while falling. The floor's copy has the opposite sign, as does the normal.
  EXPECT_LT(c.relativeVelocity.y, -5.0f);
  EXPECT_EQ(onFloor->lastCollision.gameObject, ball);
  EXPECT_NEAR(onFloor->lastCollision.normal.y, -1.0f, 1e-3f);
  EXPECT_GT(onFloor->lastCollision.relativeVelocity.y, 5.0f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
}

// A volume with a body resting inside it, and a way to take the body out of the world.
struct Inside {
  // Has to stay the first member: the initialisers below use it, and members are built in the
  // order they are declared.
  Scene s;
  engine::GameObject* volume = s.Box("Volume", {0, 0, 0}, {2, 2, 2}, Body::None, true);
  engine::GameObject* body = s.Box("Body", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, Body::Kinematic);
  Recorder* onVolume = volume->AddComponent<Recorder>();
  Recorder* onBody = body->AddComponent<Recorder>();
};

TEST(ContactDispatch, ColliderSwitchedOffInsideAVolumeExitsOnceOnBothSides) {
  Inside in;
  in.s.Steps(3);
  ASSERT_EQ(in.onVolume->enters, 1);
  in.body->GetComponent<engine::Collider>()->SetEnabled(false);
  // Checked before the next step, so the removal must not wait for one; the collider left is the
  // volume's.
  EXPECT_EQ(in.s.physics.ColliderCount(), 1) << "leaves the world at once";
  in.s.Steps(3);
  EXPECT_EQ(in.onVolume->exits, 1);
  EXPECT_EQ(in.onBody->exits, 1) << "the object's other components still hear of it";
  // One enter and two stays come from the first three steps; the steps after the switch add none.
  EXPECT_EQ(in.onVolume->stays, 2);
  engine::RaycastHit hit;
  // The ray runs straight through the middle of the volume, so a miss shows that the body is gone
  // and also that this query passes over triggers.
  EXPECT_FALSE(in.s.physics.Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, engine::kAllLayers, hit));

  in.body->GetComponent<engine::Collider>()->SetEnabled(true);
  in.s.Steps(1);
  EXPECT_EQ(in.onVolume->enters, 2) << "back in: a new contact";
}

TEST(ContactDispatch, DeactivatedObjectExitsWithoutHearingItself) {
  Inside in;
  in.s.Steps(2);
  in.body->SetActive(false);
  in.s.Steps(2);
  EXPECT_EQ(in.onVolume->exits, 1);
  EXPECT_EQ(in.onBody->exits, 0) << "inactive components get no calls";
  ASSERT_FALSE(in.onVolume->log.empty());
  EXPECT_EQ(in.onVolume->log.back(), "exit Body");
}

TEST(ContactDispatch, ObjectDestroyedInItsOwnCallbackGetsNoMoreCalls) {
  Inside in;
  // Added after onBody, so its turn comes once the first recorder has already destroyed the
  // object.
  auto* second = in.body->AddComponent<Recorder>();
  // Destroy only marks the object here; it stays in memory until the sweep, so self is still valid
  // when the callback returns.
  in.onBody->onEnter = [](Recorder& self, engine::Collider&) { self.GetWorld().Destroy(&self.Object()); };
  in.s.Steps(2);  // physics only: the object is marked, not yet swept
  EXPECT_EQ(in.onBody->enters, 1);
  EXPECT_EQ(in.onBody->stays, 0) << "a dying object gets no further calls";
  EXPECT_EQ(second->enters, 0) << "its object is dying";
  EXPECT_EQ(in.onVolume->enters, 1) << "the other side still hears of the contact";
  // In the second step the marked body is still in the volume, so the volume gets its stay while
  // the body's own components are passed over.
  EXPECT_EQ(in.onVolume->stays, 1);
  in.s.world.Step(0.02f);  // one more physics step, then the end-of-frame sweep
  EXPECT_EQ(in.s.world.Find("Body"), nullptr);
  EXPECT_EQ(in.s.world.ObjectCount(), 1u);
  // Further steps, so that a late exit for the swept collider would show up.
  for (int i = 0; i < 5; ++i) in.s.world.Step(0.02f);
  EXPECT_EQ(in.onVolume->exits, 0) << "a destroyed collider leaves nothing to pass to OnTriggerExit";
  EXPECT_EQ(in.s.physics.TouchingPairCount(), 0);
}

TEST(ContactDispatch, CalleeSwitchingOffTheOtherColliderStopsTheRestOfThatContact) {
  Inside in;
  // The volume's first component switches the body's collider off before the body hears anything.
  auto* second = in.volume->AddComponent<Recorder>();
  // Takes effect in the middle of the dispatch: the volume's second recorder and the body's one
  // are still waiting for this same enter, and neither may get it.
  in.onVolume->onEnter = [&](Recorder&, engine::Collider& other) { other.SetEnabled(false); };
  in.s.Steps(3);
  EXPECT_EQ(in.onVolume->enters, 1);
  EXPECT_EQ(second->enters, 0);
  EXPECT_EQ(in.onBody->enters, 0);
  // Only this recorder was told of the enter, so it is the one that must be told of the end.
  EXPECT_EQ(in.onVolume->exits, 1) << "whoever heard the enter hears the exit";
}

TEST(ContactDispatch, SceneLoadInsideACallbackFreesEverythingSafely) {
  Scene s;
  // Builds nothing, so whatever is counted after the load would be left over from the old scene.
  s.world.RegisterScene("Empty", [](engine::World&) {});
  auto* volume = s.Box("Volume", {0, 0, 0}, {4, 4, 4}, Body::None, true);
  // The balls stand from x = -0.9 to 0.6, all within the volume's reach of 2, so the first step
  // has six contacts to report.
  for (int i = 0; i < 6; ++i) s.Sphere("Ball" + std::to_string(i), {0.3f * i - 0.9f, 0, 0}, 0.2f, Body::Kinematic)->AddComponent<Recorder>();
  int calls = 0;
  volume->AddComponent<Recorder>()->onEnter = [&](Recorder& self, engine::Collider&) {
    ++calls;
    // The recorder being called belongs to the scene that is replaced, so nothing may use self
    // after this line; the count is therefore raised first.
    self.GetWorld().LoadSceneNow("Empty");
  };
  s.Steps(2);
  // The first callback removes the objects of the other five contacts, so those must be dropped
  // and not delivered.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.world.ObjectCount(), 0u);
  EXPECT_EQ(s.physics.ColliderCount(), 0);
}

TEST(ContactDispatch, StepRequestedFromACallbackIsRefused) {
  Inside in;
  // Asks for a step while the outer one is still handing out its contacts.
  in.onVolume->onEnter = [&](Recorder&, engine::Collider&) { in.s.physics.PhysicsStep(0.02f); };
  engine::LogCapture log;
  in.s.Steps(1);
  // The outer step still delivers its one enter, and the refused one adds no second.
  EXPECT_EQ(in.onVolume->enters, 1);
  EXPECT_TRUE(log.Contains("inside a contact callback"));
}

}  // namespace
