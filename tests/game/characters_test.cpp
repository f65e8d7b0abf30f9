// The rider's and the carrier's templates with their controllers and clips, run headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_world.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "test_paths.h"

namespace {

using engine::Animator;

// Stands in for the rider's animation event receiver: records every event, and answers SetMoney
// and DroppedOnFloor as the game does.
class RiderEventRecorder : public engine::Component {
 public:
  // In order of arrival. The stair test compares the whole list, and its size before and after a
  // step tells which events fired in that step.
  std::vector<std::string> calls;
  void Record(const char* name) { calls.emplace_back(name); }
  // The level test's throw row clears Money and its landing row does not set it again, so it is
  // this call that turns it back on. The Animator has to sit on the same object: the pointer is
  // used unchecked.
  void SetMoney() {
    Record("SetMoney");
    Object().GetComponent<Animator>()->SetBool("Money", true);
  }
  // Sets Walk for the finish row of the level test, which expects the Walk state without setting
  // the parameter itself.
  void DroppedOnFloor() {
    Record("DroppedOnFloor");
    Object().GetComponent<Animator>()->SetBool("Walk", true);
  }
  void LeftHandParticle() { Record("LeftHandParticle"); }
  void RightHandParticle() { Record("RightHandParticle"); }
  void X1() { Record("StairColorChangex1"); }
  void X2() { Record("StairColorChangex2"); }
  void X3() { Record("StairColorChangex3"); }
  void X4() { Record("StairColorChangex4"); }
  void X5() { Record("StairColorChangex5"); }
  void X6() { Record("StairColorChangex6"); }
  void X7() { Record("StairColorChangex7"); }
  void X8() { Record("StairColorChangex8"); }
  // The numbering jumps from 8 to 10, so this is the ninth stair's event; the stair test's list
  // has the same jump.
  void X10() { Record("StairColorChangex10"); }
  [[nodiscard]] int Count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }
};
// The strings are the names the methods are called by, and each matches what its method records.
// Change one and the Record argument and the names in the tests have to follow.
PP_COMPONENT_TYPE(RiderEventRecorder) {
  t.Method("SetMoney", &RiderEventRecorder::SetMoney);
  t.Method("DroppedOnFloor", &RiderEventRecorder::DroppedOnFloor);
  t.Method("LeftHandParticle", &RiderEventRecorder::LeftHandParticle);
  t.Method("RightHandParticle", &RiderEventRecorder::RightHandParticle);
  t.Method("StairColorChangex1", &RiderEventRecorder::X1);
  t.Method("StairColorChangex2", &RiderEventRecorder::X2);
  t.Method("StairColorChangex3", &RiderEventRecorder::X3);
  t.Method("StairColorChangex4", &RiderEventRecorder::X4);
  t.Method("StairColorChangex5", &RiderEventRecorder::X5);
  t.Method("StairColorChangex6", &RiderEventRecorder::X6);
  t.Method("StairColorChangex7", &RiderEventRecorder::X7);
  t.Method("StairColorChangex8", &RiderEventRecorder::X8);
  t.Method("StairColorChangex10", &RiderEventRecorder::X10);
}

constexpr float kFrame = 1.0f / 60.0f;
// The rider's root is the player's origin, which the landing puts this far below the carrier's feet.
constexpr float kRiderFloor = 0.15f;

class CharactersTest : public ::testing::Test {
 protected:
  CharactersTest() {
    world.Resources().SetRoot(testutil::AssetsDir());
    world.Types().Add<RiderEventRecorder>("RiderEventRecorder");
  }

  // Null if the template does not load; the tests assert on the result before using it.
  engine::GameObject* Spawn(const std::string& templatePath) {
    auto tpl = world.Resources().LoadTemplate(templatePath);
    if (!tpl) return nullptr;
    return tpl->Instantiate(world);
  }
  // The recorder goes on the root, beside the Animator that its SetMoney and DroppedOnFloor look
  // up. It stays null if the rider could not be spawned.
  engine::GameObject* SpawnRider() {
    engine::GameObject* rider = Spawn("templates/Rider");
    if (rider) recorder = rider->AddComponent<RiderEventRecorder>();
    return rider;
  }
  // Rounds to the nearest whole number of steps: 0.3 s is 18 steps even if the float division
  // lands just under 18, where plain truncation would give 17.
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) world.Step(kFrame);
  }
  // A missing path gives -1000, far outside the tolerance of any height compared here, so a
  // renamed bone fails the test instead of crashing it.
  static float WorldY(engine::GameObject* root, const char* path) {
    engine::Transform* t = root->GetTransform().Find(path);
    return t ? t->Position().y : -1000.0f;
  }

  // Declared before the world, so it is built first and destroyed last and captures what the world
  // logs in between, setup and teardown included.
  engine::LogCapture cap;
  testutil::TestWorld world;
  RiderEventRecorder* recorder = nullptr;
};

// The bounds start inverted, so the first sample replaces both.
struct Bob {
  float low = 1e9f;
  float high = -1e9f;
  int peaks = 0;
};

// Samples the Shoulders bone's world height for `seconds` and counts its local highs.
Bob MeasureBob(engine::World& world, engine::GameObject* carrier, float seconds) {
  // Looked up once and used unchecked in each step, so the carrier's skeleton must keep this path.
  engine::Transform* shoulders = carrier->GetTransform().Find("Hips/Spine/Shoulders");
  std::vector<float> ys;
  for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) {
    world.Step(kFrame);
    ys.push_back(shoulders->Position().y);
  }
  Bob bob;
  for (size_t i = 0; i < ys.size(); ++i) {
    bob.low = std::min(bob.low, ys[i]);
    bob.high = std::max(bob.high, ys[i]);
    // A peak needs a neighbour on both sides, so the first and last samples do not count. The test
    // is strict on the left and loose on the right, so a flat top counts once: in 1, 2, 2, 1 only
    // the first 2 passes.
    if (i > 0 && i + 1 < ys.size() && ys[i] > ys[i - 1] && ys[i] >= ys[i + 1]) ++bob.peaks;
  }
  return bob;
}

TEST_F(CharactersTest, CarrierRunsWithAShoulderBobAtStepFrequency) {
  engine::GameObject* carrier = Spawn("templates/Carrier");
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->Tag(), "Stuckable");
  ASSERT_NE(carrier->GetTransform().Find("GroundCheck"), nullptr);
  EXPECT_EQ(carrier->GetTransform().Find("GroundCheck")->Object().Tag(), "GroundCheckNPC");
  Animator* anim = carrier->GetComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  Run(0.5f);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");

  anim->SetTrigger("Start");
  Run(0.5f);  // past the crossfade
  EXPECT_EQ(anim->CurrentStateName(), "Run");
  // The normal gait: two steps per 0.6 s cycle, the shoulders about 1.55 m up bobbing 5-10 cm.
  const Bob run = MeasureBob(world, carrier, 1.2f);
  EXPECT_GE(run.high - run.low, 0.05f);
  EXPECT_LE(run.high - run.low, 0.10f);
  EXPECT_GT(run.low, 1.45f);
  EXPECT_LT(run.high, 1.65f);
  // 1.2 s holds two cycles of 0.6 s with two steps each: 2 * 2 = 4 highs.
  EXPECT_EQ(run.peaks, 4);

  anim->SetBool("isMoneyEnd", true);
  Run(0.5f);
  EXPECT_EQ(anim->CurrentStateName(), "SlowWalk");
  const Bob walk = MeasureBob(world, carrier, 2.0f);
  EXPECT_LT(walk.high - walk.low, run.high - run.low);
  // The same four highs as the run, but over 2.0 s and not 1.2 s: two steps a second against more
  // than three.
  EXPECT_EQ(walk.peaks, 4);

  // isMoneyEnd stays true here, and LevelEnd stays true when Fall is set below, so this also
  // checks which state wins when several parameters hold: LevelEnd over SlowWalk, and Fall over
  // LevelEnd.
  anim->SetBool("LevelEnd", true);
  Run(0.3f);
  EXPECT_EQ(anim->CurrentStateName(), "LevelEnd");
  anim->SetBool("Fall", true);
  Run(0.3f);
  EXPECT_EQ(anim->CurrentStateName(), "Fall");
  // The streamed part is evaluated only when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();
}

// The slow flag is already set when the trigger arrives. The carrier has to wait in Idle until
// then, reach SlowWalk within six steps, and use up the trigger on the way.
TEST_F(CharactersTest, CarrierSlowFromTheStartWalksOnStart) {
  engine::GameObject* carrier = Spawn("templates/Carrier");
  ASSERT_NE(carrier, nullptr);
  Animator* anim = carrier->GetComponent<Animator>();
  anim->SetBool("isMoneyEnd", true);
  Run(0.2f);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  anim->SetTrigger("Start");
  Run(0.1f);
  EXPECT_EQ(anim->CurrentStateName(), "SlowWalk");
  EXPECT_FALSE(anim->IsTriggerSet("Start"));
}

// The rider's parameters as the game sets them, in the order of a level.
struct RiderStep {
  const char* what;
  // Lists only what changes: a parameter keeps its value from row to row until a later row or the
  // recorder sets it. "press again" can leave out Money because "press" turned it on.
  std::vector<std::pair<const char*, bool>> bools;
  std::vector<const char*> triggers;
  float seconds;
  const char* state;
};

TEST_F(CharactersTest, RiderFollowsTheGamesParameters) {
  engine::GameObject* rider = SpawnRider();
  ASSERT_NE(rider, nullptr);
  Animator* anim = rider->GetComponent<Animator>();
  // Each row starts from the state and parameters the one before it left, so rows cannot be
  // reordered or dropped on their own.
  const std::vector<RiderStep> level = {
      {"before play", {}, {}, 0.3f, "Idle"},
      {"play starts", {}, {"Start"}, 0.5f, "Riding"},
      {"press", {{"Money", true}, {"JumpingReady", true}}, {}, 0.3f, "Aim"},
      {"release without a target", {{"JumpingReady", false}}, {}, 0.4f, "MoneyPose"},
      {"press again", {{"JumpingReady", true}}, {}, 0.3f, "Aim"},
      {"throw", {{"Jumping", true}, {"Landed", false}, {"NoMoney", false}, {"Money", false}}, {}, 0.4f, "Flight"},
      {"landing, then SetMoney",
       {{"Landed", true}, {"Jumping", false}, {"JumpingReady", false}, {"NoMoney", false}}, {}, 1.5f, "MoneyPose"},
      {"the wallet runs dry", {{"NoMoney", true}}, {}, 0.5f, "NoMoney"},
      {"the finish: hop off, DroppedOnFloor, walk", {{"JumpingReady", false}}, {"LevelEnd"}, 1.5f, "Walk"},
      {"the foot of the stairs", {{"StartClimbing", true}}, {}, 0.3f, "Climb"},
      {"the payout ends", {{"Victory", true}}, {}, 0.4f, "Victory"},
  };
  for (const RiderStep& step : level) {
    SCOPED_TRACE(step.what);
    // No step runs between the bools and the triggers, so the animator sees the whole row at once.
    for (const auto& [name, value] : step.bools) anim->SetBool(name, value);
    for (const char* name : step.triggers) anim->SetTrigger(name);
    Run(step.seconds);
    EXPECT_EQ(anim->CurrentStateName(), step.state);
  }
  // Counted over the whole level: one landing and one hop, so each event must have fired exactly
  // once.
  EXPECT_EQ(recorder->Count("SetMoney"), 1);
  EXPECT_EQ(recorder->Count("DroppedOnFloor"), 1);
  EXPECT_GT(recorder->Count("LeftHandParticle"), 0);
  EXPECT_GT(recorder->Count("RightHandParticle"), 0);

  // The level reset: Idle from its start, and the Restart trigger does not pull her out of it.
  anim->Play("Idle");
  anim->SetTrigger("Restart");
  // NoMoney, StartClimbing and Victory were left on by the rows above and Walk by the recorder;
  // any of them could otherwise carry over into the next start.
  for (const char* b : {"Fall", "NoMoney", "StartClimbing", "Victory", "Walk"}) anim->SetBool(b, false);
  anim->ResetTrigger("LevelEnd");
  Run(0.1f);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  // Idle's cycle is taken as 2 s, so 0.1 s after Play the time is 0.05. The tolerance of 0.01 is
  // 0.02 s, a little over one step, so a start from anywhere but the beginning would show.
  EXPECT_NEAR(anim->NormalizedTime(), 0.1f / 2.0f, 0.01f);
  anim->ResetTrigger("Restart");
  // Start and Fall are pending together, and Fall has to win.
  anim->SetTrigger("Start");
  anim->SetBool("Fall", true);
  Run(0.3f);
  EXPECT_EQ(anim->CurrentStateName(), "Fall");
  EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();
}

TEST_F(CharactersTest, RiderHopFiresDroppedOnFloorOnceAsHerFeetReachTheFloor) {
  engine::GameObject* rider = SpawnRider();
  ASSERT_NE(rider, nullptr);
  Animator* anim = rider->GetComponent<Animator>();
  // A carrier where the landing puts him: 0.15 up and 0.25 back from the player's origin.
  engine::GameObject* carrier = Spawn("templates/Carrier");
  ASSERT_NE(carrier, nullptr);
  carrier->GetTransform().SetLocalPosition({0.0f, kRiderFloor, -0.25f});
  anim->SetTrigger("Start");
  Run(0.5f);
  // Seated on his shoulder platform: her pelvis (0.16 m tall) rests on its top.
  const float platformTop = WorldY(carrier, "Hips/Spine/Shoulders/Platform") + 0.03f;
  // Half of the pelvis's 0.16 m, 0.08, takes the bone's height down to its underside, which is
  // what meets the platform.
  EXPECT_NEAR(WorldY(rider, "Hips/Pelvis") - 0.08f, platformTop, 0.06f);
  anim->SetTrigger("LevelEnd");
  // Stays at -1 if the event does not fire, which is well outside the tolerance of the check
  // below.
  float soleAtEvent = -1.0f;
  for (int i = 0; i < 120; ++i) {
    // The count is compared around a single step so that the feet are measured in the very frame
    // the event fires; after a longer run they would already be walking. The lower foot is the one
    // that counts.
    const int before = recorder->Count("DroppedOnFloor");
    world.Step(kFrame);
    if (recorder->Count("DroppedOnFloor") > before)
      soleAtEvent = std::min(WorldY(rider, "Hips/LegL/ShinL/Foot"), WorldY(rider, "Hips/LegR/ShinR/Foot")) - 0.03f;
  }
  EXPECT_EQ(recorder->Count("DroppedOnFloor"), 1);
  // Her root is at height 0, so the floor under her feet is at kRiderFloor, the same height the
  // carrier was placed at.
  EXPECT_NEAR(soleAtEvent, kRiderFloor, 0.06f) << "her feet are on the ground when it fires";
  EXPECT_EQ(anim->CurrentStateName(), "Walk");
  // Another second of walking must not fire it again.
  Run(1.0f);
  EXPECT_EQ(recorder->Count("DroppedOnFloor"), 1);
}

TEST_F(CharactersTest, RiderClimbsNineStairsFiringTheirEventsInOrder) {
  // Height of a stair, depth of its tread, and distance from the rider's start to the first edge,
  // in metres.
  constexpr float kRise = 0.4f, kRun = 0.8f, kFirstEdge = 0.2f;
  engine::GameObject* rider = SpawnRider();
  ASSERT_NE(rider, nullptr);
  Animator* anim = rider->GetComponent<Animator>();
  anim->Play("Walk");
  Run(0.3f);
  // The foot of the staircase: the climb is posed but frozen until the bills are stacked.
  anim->SetBool("StartClimbing", true);
  // With no playback speed the change to Climb still has to happen, but time must not advance.
  // Root motion is switched on during the freeze, so it is in force from the first moving frame.
  anim->Speed = 0.0f;
  anim->ApplyRootMotion = true;
  Run(0.5f);
  EXPECT_EQ(anim->CurrentStateName(), "Climb");
  // Compared exactly: while frozen, root motion may not move her at all.
  EXPECT_EQ(rider->GetTransform().LocalPosition(), glm::vec3(0.0f));
  anim->Speed = 1.0f;

  const std::vector<std::string> names = {"StairColorChangex1", "StairColorChangex2", "StairColorChangex3",
                                          "StairColorChangex4", "StairColorChangex5", "StairColorChangex6",
                                          "StairColorChangex7", "StairColorChangex8", "StairColorChangex10"};
  std::vector<glm::vec3> rootAtStair;
  for (int i = 0; i < 300; ++i) {
    const size_t before = recorder->calls.size();
    world.Step(kFrame);
    // Stores one position per event, even if two fire in the same step, so entry k here belongs to
    // call k.
    for (size_t k = before; k < recorder->calls.size(); ++k) rootAtStair.push_back(rider->GetTransform().LocalPosition());
  }
  EXPECT_EQ(recorder->calls, names);
  // Stops the test on a wrong count, since the loop below uses the same index into names.
  ASSERT_EQ(rootAtStair.size(), 9u);
  for (size_t k = 0; k < rootAtStair.size(); ++k) {
    SCOPED_TRACE(names[k]);
    // Standing in the middle of stair k's tread.
    EXPECT_NEAR(rootAtStair[k].y, kRise * static_cast<float>(k + 1), 1e-3f);
    // For the first stair, k = 0: 0.4 up and 0.2 + 0 + 0.4 = 0.6 forward. For the ninth, k = 8:
    // 3.6 up and 0.2 + 6.4 + 0.4 = 7.0 forward.
    EXPECT_NEAR(rootAtStair[k].z, kFirstEdge + kRun * static_cast<float>(k) + kRun / 2, 1e-3f);
  }
  // She has to end at the top stair's height, 3.6, and stay there for the rest of the 300 steps.
  EXPECT_NEAR(rider->GetTransform().LocalPosition().y, 9 * kRise, 1e-3f);
  EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();
}

// Death: the animator stops and the bones fall as a ragdoll (bodies dynamic, colliders on), as
// the rider's and the carrier's TurnToRagdoll do. They land on the ground joined at every joint.
TEST_F(CharactersTest, RagdollsCollapseOntoTheGroundInOnePiece) {
  engine::GameObject* ground = world.CreateObject("Ground");
  // The box is 1 m thick, so its centre at -0.5 puts the surface at height 0.
  ground->GetTransform().SetLocalPosition({0.0f, -0.5f, 0.0f});
  ground->AddComponent<engine::BoxCollider>()->Size = {40.0f, 1.0f, 40.0f};
  struct Body {
    const char* templatePath;
    glm::vec3 at;
    int bones;
  };
  // The rider's root goes kRiderFloor below 0 so that her feet start on the surface. She is still
  // lying there when the carrier spawns, hence his place 3 m to the side.
  for (const Body& b : {Body{"templates/Rider", {0.0f, -kRiderFloor, 0.0f}, 11}, Body{"templates/Carrier", {3.0f, 0.0f, 0.0f}, 11}}) {
    SCOPED_TRACE(b.templatePath);
    engine::GameObject* character = Spawn(b.templatePath);
    ASSERT_NE(character, nullptr);
    character->GetTransform().SetLocalPosition(b.at);
    Run(0.3f);
    engine::Transform* hips = character->GetTransform().Find("Hips");
    auto* ragdoll = hips->Object().GetComponent<engine::Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->BoneCount(), b.bones);
    const float hipsBefore = hips->Position().y;

    // Where each bone hangs on its parent bone, before the fall.
    std::vector<engine::CharacterJoint*> joints;
    character->GetComponentsInChildren(joints);
    // One joint fewer than bones: the bones form a tree, and its root hangs on nothing.
    EXPECT_EQ(static_cast<int>(joints.size()), b.bones - 1);
    std::vector<glm::vec3> rest;
    for (engine::CharacterJoint* j : joints) {
      ASSERT_NE(j->ConnectedBody.Get(), nullptr) << j->Object().Name();
      // Kept in the parent bone's own space, so the point travels with that bone as it falls and
      // turns.
      rest.push_back(j->ConnectedBody->GetTransform().InverseTransformPoint(j->GetTransform().Position()));
    }
    // The animator is stopped before the bodies go dynamic, so that clips and physics do not both
    // drive the bones.
    character->GetComponent<Animator>()->SetEnabled(false);
    if (auto* box = character->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    ragdoll->SetRagdollActive(true);
    ragdoll->SetCollidersEnabled(true);
    Run(2.0f);

    EXPECT_LT(hips->Position().y, hipsBefore - 0.3f);
    std::vector<engine::Rigidbody*> bodies;
    hips->Object().GetComponentsInChildren(bodies);
    // The surface is at 0; 5 cm of sinking is allowed, while a bone that fell through would be far
    // lower.
    for (engine::Rigidbody* body : bodies) EXPECT_GT(body->GetTransform().Position().y, -0.05f) << body->Object().Name();
    for (size_t i = 0; i < joints.size(); ++i) {
      // Turns the stored point back into world space at the parent's new pose. If the joint held,
      // the child bone is still there; the gap between them is how far it came apart, and must
      // stay under 5 cm.
      const glm::vec3 socket = joints[i]->ConnectedBody->GetTransform().TransformPoint(rest[i]);
      EXPECT_LT(glm::distance(socket, joints[i]->GetTransform().Position()), 0.05f) << joints[i]->Object().Name();
    }
  }
  EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();
}

}  // namespace
