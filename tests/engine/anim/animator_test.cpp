/*
 * Runs the animator through whole scenarios: each test writes small JSON clips and controllers to
 * a temporary directory, builds a rig in a test world, advances time and checks the state, pose,
 * root motion, fired events or logged errors. AnimatorTest supplies the directory, the world and
 * the helpers MakeRig and Run; two probe components turn animation events into lists of strings
 * that can be compared. Files have to be written before the first call that makes an animator load
 * its controller. Tests that reuse one world for several cases destroy the rig and sweep it before
 * the next case. The AnimationLibrary tests need no rig and check path lookup and parse errors
 * directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtx/string_cast.hpp>

#include "test_world.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"

namespace {

using engine::AnimationLibrary;
using engine::AnimationSystem;
using engine::Animator;

// Records the animation events it receives, in order.
class AnimEventProbe : public engine::Component {
 public:
  std::vector<std::string> calls;
  void A() { calls.push_back("A"); }
  void B() { calls.push_back("B"); }
  void C() { calls.push_back("C"); }
  // Calls back into the animator that is firing this event, so Play runs in the middle of an
  // update. It needs an Animator on the same object and a controller with a state named "Loop".
  void Restart() {
    calls.push_back("Restart");
    Object().GetComponent<Animator>()->Play("Loop");
  }
};
// The "method" of a clip's event is matched against these strings, not against the C++ names, so
// an event reaches the probe only through a name listed here.
PP_COMPONENT_TYPE(AnimEventProbe) {
  t.Method("A", &AnimEventProbe::A);
  t.Method("B", &AnimEventProbe::B);
  t.Method("C", &AnimEventProbe::C);
  t.Method("Restart", &AnimEventProbe::Restart);
}

// Writes its object's name to a shared list when an animation event calls it: the order of the
// names is the order the animators were updated in.
class UpdateOrderProbe : public engine::Component {
 public:
  // Static, so every probe in the world appends to the same list and the order across rigs can be
  // seen. A null sink makes Tick do nothing; a test that sets it must clear it again before its
  // list goes out of scope.
  static inline std::vector<std::string>* sink = nullptr;
  void Tick() {
    if (sink) sink->push_back(Object().Name());
  }
};
PP_COMPONENT_TYPE(UpdateOrderProbe) { t.Method("Tick", &UpdateOrderProbe::Tick); }

// Owns a directory for one test's files and removes it with everything in it at the end of its
// life.
class TempAssets {
 public:
  // The process id keeps test processes running at the same time apart, and the counter separates
  // several instances in one process, such as the two roots used by the controller path test.
  TempAssets()
      : root(std::filesystem::temp_directory_path() /
             ("pp_anim_" + std::to_string(::getpid()) + "_" + std::to_string(counter++))) {
    std::filesystem::create_directories(root);
  }
  ~TempAssets() { std::filesystem::remove_all(root); }
  // Takes a path relative to the root and makes its folders first, because opening an output file
  // does not create them. Writing the same path again replaces the file.
  void Write(const std::string& rel, const std::string& text) const {
    auto p = root / rel;
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before an animator reads it.
    std::ofstream(p) << text;
  }
  std::filesystem::path root;
  static inline int counter = 0;
};

// A rig "Rig" with one child bone "Bone", an AnimEventProbe and an Animator on the rig.
class AnimatorTest : public ::testing::Test {
 protected:
  // The root must be set before an animator loads, since controller and clip paths are resolved
  // below it. The probe's type is added here so that its methods can be found by name when an
  // event fires.
  AnimatorTest() {
    world.Resources().SetRoot(assets.root);
    world.Types().Add<AnimEventProbe>("AnimEventProbe");
  }

  // Points rig, bone and log at the new objects. An earlier rig stays in the world and keeps
  // animating unless the test destroys it, and can then only be reached through pointers the test
  // kept itself.
  Animator* MakeRig(const std::string& controller) {
    rig = world.CreateObject("Rig");
    bone = world.CreateObject("Bone", &rig->GetTransform());
    // This height is the bone's bind pose: a state that does not animate the position leaves the
    // bone at y 5, which tells an untouched bone from one posed at zero.
    bone->GetTransform().SetLocalPosition({0, 5, 0});
    log = rig->AddComponent<AnimEventProbe>();
    Animator* a = rig->AddComponent<Animator>();
    // Setting the path is enough. The file is loaded by the next update, or earlier by a call that
    // needs the controller, such as SetBool or Play.
    a->Controller = controller;
    return a;
  }
  // Drives the animation system alone, without a world step, so dt reaches the animators without
  // the world's time scale and destroyed objects are not swept. Tests that need either one call
  // world.Step or SweepDestroyed.
  void Run(float dt, int steps = 1) {
    for (int i = 0; i < steps; ++i) AnimationSystem::Of(world).Animate(dt);
  }

  // Declared before the world so that it is destroyed after it: the files outlive everything that
  // may have loaded them.
  TempAssets assets;
  testutil::TestWorld world;
  engine::GameObject* rig = nullptr;
  engine::GameObject* bone = nullptr;
  AnimEventProbe* log = nullptr;
};

// ---- transitions ----

// States: A (default), B, C (0.5 s, no loop), D, E (1 s loop), all on 1-second clips unless noted.
constexpr const char* kMachine = R"({
  "parameters": [ {"name": "Go", "kind": "bool"}, {"name": "Jump", "kind": "trigger"},
                  {"name": "Reset", "kind": "trigger"}, {"name": "Again", "kind": "trigger"},
                  {"name": "Loop", "kind": "bool"} ],
  "defaultState": "A",
  "states": [ {"name": "A", "clip": "c/one.json"}, {"name": "B", "clip": "c/one.json"},
              {"name": "C", "clip": "c/half.json"}, {"name": "D", "clip": "c/one.json"},
              {"name": "E", "clip": "c/one.json", "loop": true} ],
  "transitions": [
    {"from": "Any State", "to": "A", "conditions": [{"param": "Reset"}], "canTransitionToSelf": false},
    {"from": "Any State", "to": "D", "conditions": [{"param": "Again"}]},
    {"from": "A", "to": "E", "conditions": [{"param": "Loop", "equals": true}]},
    {"from": "A", "to": "B", "conditions": [{"param": "Go", "equals": true}]},
    {"from": "A", "to": "C", "conditions": [{"param": "Jump"}]},
    {"from": "B", "to": "A", "conditions": [{"param": "Go", "equals": false}]},
    {"from": "C", "to": "A", "conditions": [{"param": "Jump"}]},
    {"from": "C", "to": "D", "exitTime": 1.0},
    {"from": "E", "to": "A", "exitTime": 0.75, "conditions": [{"param": "Loop", "equals": false}]}
  ]})";

// One action of a scripted scenario. The fields are shared between the kinds, and the static
// functions fill in just the ones their kind uses.
struct Op {
  enum Kind { Bool, Trigger, Step, Play } kind = Step;
  // The parameter for Bool and Trigger, the state to jump to for Play, and for Step the state
  // expected once the time has advanced.
  const char* name = "";
  bool value = false;
  float dt = 0.0f;
  static Op SetBool(const char* n, bool v) { return {Bool, n, v}; }
  static Op SetTrigger(const char* n) { return {Trigger, n}; }
  static Op Advance(float dt, const char* expect) { return {Step, expect, false, dt}; }
  static Op PlayState(const char* n) { return {Play, n}; }
};

// A scenario that starts on a new rig in state A and lists its actions in order.
struct TransitionCase {
  const char* what;
  std::vector<Op> ops;
  // Triggers that must still be set at the end. Those not named here must have been consumed or
  // never set, so an empty list also checks that no trigger is left over.
  std::vector<const char*> triggersLeftSet = {};
};

// Plays each scenario on its own rig, calling Advance on the animator itself so that exactly one
// transition check and one time step happen per Op::Advance.
TEST_F(AnimatorTest, TransitionTable) {
  assets.Write("c/one.json", R"({"length": 1})");
  assets.Write("c/half.json", R"({"length": 0.5})");
  assets.Write("m.json", kMachine);
  // Transitions are checked before the time moves. With Jump set, a step of 0.3 enters C and
  // leaves it at 0.3 s of 0.5; the next 0.3 finds no exit yet and carries it past the end; only
  // the following step sees the exit time and goes to D. For the loop, E stands at 0.2, 0.5 and
  // 0.8 s, so the exit point at 0.75 is first seen by the fourth step. In the wrapping case E goes
  // from 0.5 to 1.1 s and has passed 0.75 even though its second cycle is at 0.1.
  const std::vector<TransitionCase> cases = {
      {"a bool condition holds", {Op::Advance(0.1f, "A"), Op::SetBool("Go", true), Op::Advance(0.1f, "B")}},
      {"a bool condition that stops holding goes back",
       {Op::SetBool("Go", true), Op::Advance(0.1f, "B"), Op::SetBool("Go", false), Op::Advance(0.1f, "A")}},
      {"a trigger is consumed by the transition that uses it",
       {Op::SetTrigger("Jump"), Op::Advance(0.1f, "C"), Op::Advance(0.1f, "C")}},
      {"a trigger waits, set, until a transition uses it",
       {Op::SetBool("Go", true), Op::Advance(0.1f, "B"), Op::SetTrigger("Jump"), Op::Advance(0.1f, "B"),
        Op::SetBool("Go", false), Op::Advance(0.1f, "A"), Op::Advance(0.1f, "C")}},
      {"an exit time waits for the clip's end, checked before the time advances",
       {Op::SetTrigger("Jump"), Op::Advance(0.3f, "C"), Op::Advance(0.3f, "C"), Op::Advance(0.01f, "D")}},
      {"an exit time reached after a large step", {Op::SetTrigger("Jump"), Op::Advance(5.0f, "C"), Op::Advance(0.0f, "D")}},
      {"any state interrupts a state whose own transitions do not hold",
       {Op::SetTrigger("Jump"), Op::Advance(0.1f, "C"), Op::SetTrigger("Reset"), Op::Advance(0.1f, "A")}},
      {"any state skips its own state unless allowed, and keeps the trigger",
       {Op::SetTrigger("Reset"), Op::Advance(0.1f, "A"), Op::Advance(0.1f, "A")},
       {"Reset"}},
      {"a looping exit time waits for the cycle point",
       {Op::SetBool("Loop", true), Op::Advance(0.2f, "E"), Op::SetBool("Loop", false), Op::Advance(0.3f, "E"),
        Op::Advance(0.3f, "E"), Op::Advance(0.1f, "A")}},
      {"a looping exit time passed by a wrapping step",
       {Op::SetBool("Loop", true), Op::Advance(0.5f, "E"), Op::SetBool("Loop", false), Op::Advance(0.6f, "E"),
        Op::Advance(0.1f, "A")}},
      {"conditions are checked in file order", {Op::SetBool("Go", true), Op::SetBool("Loop", true), Op::Advance(0.1f, "E")}},
      {"Play jumps at once and transitions continue from there",
       {Op::PlayState("C"), Op::Advance(0.6f, "C"), Op::Advance(0.0f, "D")}},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each scenario, so an error is reported under the scenario that logged it.
    engine::LogCapture cap;
    Animator* a = MakeRig("m.json");
    // Bool and trigger actions may come before the first step, which works because setting a
    // parameter already makes the animator load its controller.
    for (const Op& op : c.ops) {
      switch (op.kind) {
        case Op::Bool: a->SetBool(op.name, op.value); break;
        case Op::Trigger: a->SetTrigger(op.name); break;
        case Op::Play: a->Play(op.name); break;
        case Op::Step:
          a->Advance(op.dt, AnimationSystem::Of(world));
          EXPECT_EQ(a->CurrentStateName(), op.name);
          break;
      }
    }
    // Covers every trigger that kMachine declares; a trigger added there has to be added here to
    // be checked.
    for (const char* t : {"Jump", "Reset", "Again"}) {
      // The strings are compared by content. Comparing the two pointers would depend on whether
      // equal literals share an address.
      const bool expectSet = std::find_if(c.triggersLeftSet.begin(), c.triggersLeftSet.end(),
                                          [&](const char* s) { return std::string(s) == t; }) != c.triggersLeftSet.end();
      EXPECT_EQ(a->IsTriggerSet(t), expectSet) << t;
    }
    EXPECT_TRUE(cap.Errors().empty());
    world.Destroy(rig);
    // Destroy only marks the rig, and the sweep frees it. Without the sweep the rigs of finished
    // scenarios would still be in the world.
    world.SweepDestroyed();
  }
}

// The transition from Any State to D leaves canTransitionToSelf out, so D may enter itself. The
// Reset transition sets it to false, and the table shows that one being skipped.
TEST_F(AnimatorTest, AnyStateToItselfRestartsWhenAllowed) {
  assets.Write("c/one.json", R"({"length": 1})");
  assets.Write("c/half.json", R"({"length": 0.5})");
  assets.Write("m.json", kMachine);
  Animator* a = MakeRig("m.json");
  a->Play("D");
  Run(0.5f);
  EXPECT_FLOAT_EQ(a->NormalizedTime(), 0.5f);
  a->SetTrigger("Again");
  Run(0.1f);
  EXPECT_EQ(a->CurrentStateName(), "D");
  // D stood at 0.5 and now stands at 0.1: the restart put it at zero and the same update then
  // advanced it by its own step. Had it simply gone on, it would be at 0.6.
  EXPECT_NEAR(a->NormalizedTime(), 0.1f, 1e-6f);
  EXPECT_FALSE(a->IsTriggerSet("Again"));
}

// Makes three different mistakes three times each and expects three errors, one per mistake. The
// errors are indexed in the order of the first round.
TEST_F(AnimatorTest, UnknownParametersAndKindMismatchesLogOnceAndDoNothing) {
  assets.Write("c/one.json", R"({"length": 1})");
  assets.Write("c/half.json", R"({"length": 0.5})");
  assets.Write("m.json", kMachine);
  engine::LogCapture cap;
  Animator* a = MakeRig("m.json");
  for (int i = 0; i < 3; ++i) {
    a->SetBool("Nope", true);
    a->SetTrigger("Go");  // a bool
    a->SetBool("Jump", true);  // a trigger
  }
  EXPECT_FALSE(a->GetBool("Nope"));
  EXPECT_FALSE(a->GetBool("Go"));
  // Jump must not have been set through SetBool, because a set Jump would also take the animator
  // from A to C in the update below.
  EXPECT_FALSE(a->IsTriggerSet("Jump"));
  ASSERT_EQ(cap.Errors().size(), 3u);
  EXPECT_NE(cap.Errors()[0].find("no parameter \"Nope\""), std::string::npos) << cap.Errors()[0];
  EXPECT_NE(cap.Errors()[1].find("\"Go\" of \"Rig\" is not a trigger"), std::string::npos) << cap.Errors()[1];
  Run(0.1f);
  EXPECT_EQ(a->CurrentStateName(), "A");
}

// ---- crossfades and poses ----

TEST_F(AnimatorTest, PosesInterpolateAndCrossfadesBlendOverTheirDuration) {
  assets.Write("c/up.json", R"({"length": 1, "loop": true, "tracks": [
      {"path": "Bone", "position": [[0, 0,0,0], [1, 0,2,0]], "rotation": [[0, 0,0,0], [1, 0,90,0]]}]})");
  assets.Write("c/side.json", R"({"length": 1, "tracks": [{"path": "Bone", "position": [[0, 4,0,0]]}]})");
  assets.Write("m.json", R"({"parameters": [{"name": "Side", "kind": "bool"}],
      "states": [{"name": "Up", "clip": "c/up.json"}, {"name": "Side", "clip": "c/side.json"}],
      "transitions": [{"from": "Up", "to": "Side", "conditions": [{"param": "Side", "equals": true}], "duration": 0.5},
                      {"from": "Side", "to": "Up", "conditions": [{"param": "Side", "equals": false}]}]})");
  // Up is the first state and no defaultState is given, so the rig starts in it.
  Animator* a = MakeRig("m.json");
  engine::Transform& t = bone->GetTransform();
  Run(0.5f);
  // Halfway between the keys at 0 s and 1 s: y is half of 2 and the turn half of 90 degrees. The
  // angle is measured on the quaternion, so it does not depend on how Euler angles are read back.
  EXPECT_NEAR(t.LocalPosition().y, 1.0f, 1e-5f);
  EXPECT_NEAR(glm::degrees(glm::angle(t.LocalRotation())), 45.0f, 1e-3f);

  // The update that starts the fade also advances it, and Up keeps playing underneath. Up reaches
  // 0.75 s, where y is 1.5, and the fade is at 0.25 of 0.5 s, a weight of one half: x is 4 / 2 = 2
  // and y is 1.5 / 2 = 0.75.
  a->SetBool("Side", true);
  Run(0.25f);  // half way through the 0.5 s fade from Up at 0.75 s (y 1.5) to Side (x 4)
  EXPECT_TRUE(a->IsInTransition());
  EXPECT_EQ(a->CurrentStateName(), "Side");
  EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-5f);
  EXPECT_NEAR(t.LocalPosition().y, 0.75f, 1e-5f);
  // The condition for going back holds from here on, yet it has no effect for the rest of the
  // fade.
  a->SetBool("Side", false);
  Run(0.1f);  // the faded-in state's own transitions wait for the fade's end
  EXPECT_EQ(a->CurrentStateName(), "Side");
  // Brings the fade to 0.25 + 0.1 + 0.15 = 0.5 s, its full duration. The transition back was
  // checked before the time advanced, while the fade was still running, so Side remains current
  // until the next update.
  Run(0.15f);
  EXPECT_FALSE(a->IsInTransition());
  // Side does not rotate the bone: it takes the rotation the bone had before the animator ran.
  EXPECT_NEAR(t.LocalPosition().x, 4.0f, 1e-5f);
  EXPECT_NEAR(t.LocalPosition().y, 0.0f, 1e-5f);
  EXPECT_NEAR(glm::angle(t.LocalRotation()), 0.0f, 1e-3f);
  Run(0.01f);
  // The way back gives no duration, so Up is entered at once with no fade.
  EXPECT_EQ(a->CurrentStateName(), "Up");
}

// Short tracks are scanned for their span and long ones searched: both find every span, on
// the keys and between them.
TEST_F(AnimatorTest, PosesFollowTheKeysOfShortAndLongTracks) {
  engine::LogCapture cap;
  // The key counts go from the shortest possible span over a few small tracks to a long one, with
  // 8 and 9 next to each other. A change to the length at which the lookup switches method needs
  // counts on both sides of it.
  for (const int keys : {2, 5, 8, 9, 23}) {
    SCOPED_TRACE(keys);
    // y climbs 1 per key, keys 0.1 s apart, so y is ten times the clip time everywhere.
    std::string track;
    for (int i = 0; i < keys; ++i) track += (i ? ", [" : "[") + std::to_string(i * 0.1) + ", 0," + std::to_string(i) + ",0]";
    const std::string clip = "c/k" + std::to_string(keys) + ".json";
    assets.Write(clip, R"({"length": )" + std::to_string((keys - 1) * 0.1) + R"(, "tracks": [{"path": "Bone", "position": [)" +
                           track + "]}]}");
    assets.Write("k" + std::to_string(keys) + ".json", R"({"states": [{"name": "S", "clip": ")" + clip + R"("}]})");
    // The clip path and the controller path both contain the key count. Files already loaded are
    // kept by path, so reusing a name would pose the rig from the earlier track.
    MakeRig("k" + std::to_string(keys) + ".json");
    const engine::Transform& t = bone->GetTransform();
    const int steps = 4 * (keys - 1);  // four per span: on a key, then a quarter, half, three quarters in
    // Goes two steps past the end of the clip, which does not loop, to check that the bone holds
    // the last key. With 5 keys, step 6 is at 0.15 s and y 1.5, step 16 is on the last key at y 4,
    // and steps 17 and 18 stay at 4.
    for (int i = 1; i <= steps + 2; ++i) {
      Run(0.025f);
      const float expected = std::min(static_cast<float>(i) * 0.25f, static_cast<float>(keys - 1));
      EXPECT_NEAR(t.LocalPosition().y, expected, 1e-4f) << "after " << i << " steps";
    }
    world.Destroy(rig);
    world.SweepDestroyed();
  }
  EXPECT_EQ(cap.Errors(), std::vector<std::string>{});
}

// Both states use the same clip, so the event log shows each start of a state as another "A".
TEST_F(AnimatorTest, PlayRestartsTheStateAndDropsAFade) {
  assets.Write("c/ev.json", R"({"length": 1, "events": [{"time": 0, "method": "A"}, {"time": 0.5, "method": "B"}]})");
  assets.Write("m.json", R"({"parameters": [{"name": "Go", "kind": "trigger"}],
      "states": [{"name": "One", "clip": "c/ev.json"}, {"name": "Two", "clip": "c/ev.json"}],
      "transitions": [{"from": "One", "to": "Two", "conditions": [{"param": "Go"}], "duration": 0.3}]})");
  engine::LogCapture cap;
  Animator* a = MakeRig("m.json");
  Run(0.6f);
  a->SetTrigger("Go");
  Run(0.1f);
  ASSERT_TRUE(a->IsInTransition());
  // Play takes effect in the call itself: the fade is gone, the state has changed and the time is
  // zero before another update runs.
  a->Play("One");
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_EQ(a->CurrentStateName(), "One");
  EXPECT_EQ(a->NormalizedTime(), 0.0f);
  Run(0.6f);
  // The first "A", "B" come from One running to 0.6 s. The single "A" is Two starting in the fade,
  // which Play cuts off before it reaches B. The last "A", "B" are One again from zero.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"A", "B", "A", "A", "B"}));
  // A name that is not a state leaves the current state alone, and asking for it twice logs one
  // error.
  a->Play("Nowhere");
  a->Play("Nowhere");
  EXPECT_EQ(a->CurrentStateName(), "One");
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("no state \"Nowhere\""), std::string::npos);
}

// ---- events ----

struct EventCase {
  float speed;
  float dt;
  int steps;
  const char* expected;  // one letter per event method, in firing order
};

// The clip lists its events from last to first, so the expected order also shows that they fire by
// time and not by their place in the file.
TEST_F(AnimatorTest, EventsFireOncePerPassAtAnyStepAndSpeed) {
  // A at the start, B in the middle, C at the end of a 1-second loop.
  assets.Write("c/ev.json", R"({"length": 1, "loop": true, "events": [
      {"time": 1, "method": "C"}, {"time": 0.5, "method": "B"}, {"time": 0, "method": "A"}]})");
  assets.Write("m.json", R"({"states": [{"name": "Loop", "clip": "c/ev.json"}]})");
  // In 2.9 s the loop completes twice and passes 0 and 0.5 of the third cycle, giving "ABC" twice
  // and then "AB". Exactly 3 s adds the C at the end of the third cycle and the A at the start of
  // the fourth. Both fall on the same instant, and the C of the old cycle comes first.
  const std::vector<EventCase> cases = {
      // 2.9 s of clip time
      {1.0f, 1.0f / 60.0f, 174, "ABCABCAB"},
      {1.0f, 0.29f, 10, "ABCABCAB"},
      {1.0f, 2.9f, 1, "ABCABCAB"},
      {0.15f, 1.0f / 60.0f, 1160, "ABCABCAB"},
      {2.0f, 0.725f, 2, "ABCABCAB"},
      // steps that land exactly on event times and on the wrap: each still fires once
      {1.0f, 0.25f, 12, "ABCABCABCA"},
      {1.0f, 0.5f, 6, "ABCABCABCA"},
      {0.5f, 1.0f, 6, "ABCABCABCA"},
      {1.0f, 3.0f, 1, "ABCABCABCA"},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " dt " << c.dt);
    Animator* a = MakeRig("m.json");
    // Set before the first update, so the whole run, including the event at time zero, is played
    // at this speed.
    a->Speed = c.speed;
    Run(c.dt, c.steps);
    std::string fired;
    for (const std::string& call : log->calls) fired += call;
    EXPECT_EQ(fired, c.expected);
    world.Destroy(rig);
    // Frees the rig so that the next case has the world to itself; MakeRig also gives each case a
    // new, empty log.
    world.SweepDestroyed();
  }
}

TEST_F(AnimatorTest, NothingFiresAtSpeedZeroAndAClipThatEndsFiresOnce) {
  assets.Write("c/once.json", R"({"length": 1, "events": [{"time": 0, "method": "A"}, {"time": 1, "method": "C"}]})");
  assets.Write("m.json", R"({"states": [{"name": "Once", "clip": "c/once.json"}]})");
  Animator* a = MakeRig("m.json");
  a->Speed = 0.0f;
  Run(1.0f, 5);
  // The clip stands on its event at time zero all the while, but being there is not enough: the
  // event fires only in an update that moves the time.
  EXPECT_TRUE(log->calls.empty());
  a->Speed = 1.0f;
  Run(0.01f);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"A"}));
  // One step far beyond the end fires the end event once. In the three updates after it the clip
  // is held at its end, and neither event fires again.
  Run(100.0f);
  Run(1.0f, 3);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"A", "C"}));
}

// The event at 0.2 s calls Play from inside the update, while the event at 0.4 s is still due in
// the same step.
TEST_F(AnimatorTest, AnEventThatRestartsTheStateEndsTheUpdatesEvents) {
  assets.Write("c/ev.json", R"({"length": 1, "events": [{"time": 0.2, "method": "Restart"}, {"time": 0.4, "method": "B"}]})");
  assets.Write("m.json", R"({"states": [{"name": "Loop", "clip": "c/ev.json"}]})");
  MakeRig("m.json");
  // This step covers both events. Restart puts the state back to zero, so B belongs to a pass that
  // no longer exists and must not fire.
  Run(0.5f);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Restart"}));
  Run(0.1f);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Restart"}));
  // The state was left at zero, not at the 0.3 s that remained of the step. It is at 0.1 s after
  // the previous update and at 0.25 s after this one, which passes 0.2 and restarts it again.
  Run(0.15f);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Restart", "Restart"}));
}

TEST_F(AnimatorTest, AnEventWithoutAMethodIsLoggedOnce) {
  assets.Write("c/ev.json", R"({"length": 0.1, "loop": true, "events": [{"time": 0.05, "method": "Missing"}]})");
  assets.Write("m.json", R"({"states": [{"name": "Loop", "clip": "c/ev.json"}]})");
  engine::LogCapture cap;
  MakeRig("m.json");
  // Three seconds of a 0.1 s loop pass the event about thirty times, yet one error is logged. It
  // names the object and the clip file, so the place to correct can be found.
  Run(1.0f, 3);
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("\"Missing\" names no method of the components of \"Rig\""), std::string::npos);
  EXPECT_NE(cap.Errors()[0].find("ev.json"), std::string::npos);
}

// ---- root motion ----

TEST_F(AnimatorTest, RootMotionAddsUpToTheClipsTotalInTheObjectsAxes) {
  assets.Write("c/walk.json", R"({"length": 1, "loop": true,
      "rootMotion": [[0, 0,0,0], [0.3, 0,0.5,0.2], [1, 0,1,2]]})");
  assets.Write("c/climb.json", R"({"length": 1, "rootMotion": [[0, 0,0,0], [0.7, 0,3,1], [1, 0,4,1]]})");
  assets.Write("loop.json", R"({"states": [{"name": "Walk", "clip": "c/walk.json"}]})");
  assets.Write("once.json", R"({"states": [{"name": "Climb", "clip": "c/climb.json"}]})");
  // The offset is what the rig should have moved in its parent's space, counted from where it
  // stood before the run.
  struct Case {
    const char* controller;
    float dt;
    int steps;
    glm::vec3 expected;  // turned by the rig's 90-degree yaw: local +z goes to +x
  };
  // Walk moves (0, 1, 2) per cycle, so 2 s give y 2 and, after the turn, x 4. Five steps of 0.7
  // make 3.5 s: three cycles give x 6 and y 3, and the half second left lies 2/7 of the way from
  // the key at 0.3 to the one at 1, hence the terms with 2 / 7. Climb does not loop, so running
  // beyond its end adds nothing to its total of (0, 4, 1), while two steps of 0.3 stop at 0.6 /
  // 0.7 of its first span.
  const std::vector<Case> cases = {
      {"loop.json", 0.25f, 8, {4, 2, 0}},       {"loop.json", 1.0f / 60.0f, 120, {4, 2, 0}},
      {"loop.json", 2.0f, 1, {4, 2, 0}},        {"loop.json", 0.7f, 5, {6 + 0.2f + 1.8f * 2 / 7, 3 + 0.5f + 0.5f * 2 / 7, 0}},
      {"once.json", 1.0f / 60.0f, 200, {1, 4, 0}}, {"once.json", 0.3f, 2, {0.6f / 0.7f, 0.6f * 3 / 0.7f, 0}},
      {"once.json", 50.0f, 3, {1, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.controller << " dt " << c.dt << " x" << c.steps);
    Animator* a = MakeRig(c.controller);
    a->ApplyRootMotion = true;
    // A start away from the origin shows that the motion is added to the rig's position and does
    // not replace it.
    rig->GetTransform().SetLocalPosition({10, 0, 0});
    rig->GetTransform().SetLocalEulerAngles({0, 90, 0});
    Run(c.dt, c.steps);
    const glm::vec3 moved = rig->GetTransform().LocalPosition() - glm::vec3(10, 0, 0);
    EXPECT_NEAR(moved.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(moved.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(moved.z, c.expected.z, 1e-4f);
    world.Destroy(rig);
    world.SweepDestroyed();
  }
}

// Covers three settings on one rig in turn, so what is skipped in one phase must not turn up in
// the next.
TEST_F(AnimatorTest, RootMotionStaysPutWhenOffOrFrozen) {
  assets.Write("c/walk.json", R"({"length": 1, "loop": true, "rootMotion": [[0, 0,0,0], [1, 0,0,2]]})");
  assets.Write("loop.json", R"({"states": [{"name": "Walk", "clip": "c/walk.json"}]})");
  Animator* a = MakeRig("loop.json");
  Run(0.5f);
  EXPECT_EQ(rig->GetTransform().LocalPosition(), glm::vec3(0.0f));
  a->ApplyRootMotion = true;
  a->Speed = 0.0f;
  Run(0.5f);
  EXPECT_EQ(rig->GetTransform().LocalPosition(), glm::vec3(0.0f));
  a->Speed = 1.0f;
  // The clip stood at 0.5 s and goes to 0.75 s, which is a quarter of its 2 units. The half cycle
  // played with root motion off is not made up for; otherwise z would be 1.5.
  Run(0.25f);
  EXPECT_NEAR(rig->GetTransform().LocalPosition().z, 0.5f, 1e-5f);
}

// ---- the frame ----

TEST_F(AnimatorTest, TheWorldsFrameAnimatesEnabledAnimatorsWithScaledTime) {
  assets.Write("c/walk.json", R"({"length": 1, "loop": true, "rootMotion": [[0, 0,0,0], [1, 0,0,1]]})");
  assets.Write("loop.json", R"({"states": [{"name": "Walk", "clip": "c/walk.json"}]})");
  Animator* a = MakeRig("loop.json");
  a->ApplyRootMotion = true;
  world.GetTime().SetTimeScale(0.5f);
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
  // Sixty steps of 1/60 s at half speed are 0.5 s of clip time, and the clip moves one unit per
  // second.
  EXPECT_NEAR(rig->GetTransform().LocalPosition().z, 0.5f, 1e-4f);
  a->SetEnabled(false);
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
  EXPECT_NEAR(rig->GetTransform().LocalPosition().z, 0.5f, 1e-4f);
  world.GetTime().SetTimeScale(1.0f);
  // A disabled animator is skipped by the update but still counted. It leaves the count when its
  // object is swept, which the step below does.
  EXPECT_EQ(AnimationSystem::Of(world).AnimatorCount(), 1u);
  world.Destroy(rig);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(AnimationSystem::Of(world).AnimatorCount(), 0u);
}

// Animators leave the update in any order and any number at once (a level going, a carrier
// falling off); the rest are still updated in creation order, and new ones after them.
TEST_F(AnimatorTest, RemovalsInAnyOrderKeepTheUpdateOrder) {
  world.Types().Add<UpdateOrderProbe>("UpdateOrderProbe");
  // The clip is as long as the step used below and has its event in the middle, so each animator
  // calls Tick once per frame and one frame gives one name per rig.
  assets.Write("c/tick.json", R"({"length": 0.1, "loop": true, "events": [{"time": 0.05, "method": "Tick"}]})");
  assets.Write("tick.json", R"({"states": [{"name": "T", "clip": "c/tick.json"}]})");
  std::vector<std::string> order;
  UpdateOrderProbe::sink = &order;
  // Keeps every rig ever made, indexed by its number. The entries of destroyed rigs are dangling
  // pointers, so a number must not be passed to destroy twice.
  std::vector<engine::GameObject*> rigs;
  // The names expected from a frame. It is kept in creation order, because make appends to it and
  // erasing does not reorder what is left.
  std::vector<std::string> alive;
  const auto make = [&](int i) {
    engine::GameObject* o = world.CreateObject("R" + std::to_string(i));
    o->AddComponent<UpdateOrderProbe>();
    o->AddComponent<Animator>()->Controller = "tick.json";
    rigs.push_back(o);
    alive.push_back(o->Name());
  };
  const auto destroy = [&](const std::vector<int>& which) {
    for (int i : which) {
      world.Destroy(rigs[static_cast<size_t>(i)]);
      std::erase(alive, "R" + std::to_string(i));
    }
    world.Step(0.1f);  // swept at the end of this frame
  };
  const auto expectOrder = [&](const char* what) {
    // Discards the names written during earlier frames, including the one in which the last rigs
    // were destroyed, so that only the frame below is compared.
    order.clear();
    world.Step(0.1f);
    EXPECT_EQ(order, alive) << what;
    EXPECT_EQ(AnimationSystem::Of(world).AnimatorCount(), alive.size()) << what;
  };
  for (int i = 0; i < 40; ++i) make(i);
  world.Step(0.1f);
  expectOrder("all");
  destroy({39, 0, 7, 22, 21, 5});  // a few, out of order: the walk skips the gaps
  expectOrder("a few gone");
  // Takes 19 of the 34 rigs that are left: 1 to 30 without the multiples of four and without those
  // already gone. That leaves 4, 8, 12, 16, 20, 24 and 28, and 31 to 38, which is 15.
  std::vector<int> most;
  for (int i = 30; i >= 1; --i)
    if (i != 5 && i != 7 && i != 21 && i != 22 && i % 4 != 0) most.push_back(i);
  destroy(most);  // more than half at once: the list is compacted between walks
  // Made before the next frame, so the new animators join a list that has just lost most of its
  // entries and must still come after the survivors.
  make(40);
  make(41);
  expectOrder("most gone, two new");
  // Everything alive except 41. The only survivor is the newest animator, so the whole list before
  // it is emptied at once.
  std::vector<int> rest;
  for (int i = 0; i < 42; ++i)
    if (std::find(alive.begin(), alive.end(), "R" + std::to_string(i)) != alive.end() && i != 41) rest.push_back(i);
  destroy(rest);
  expectOrder("one left");
  // The sink points at a local list, so it is cleared before that list is destroyed; a later tick
  // would otherwise write to freed memory.
  UpdateOrderProbe::sink = nullptr;
}

// ---- loading ----

TEST_F(AnimatorTest, ControllersAndClipsLoadOncePerFileAndFailuresAreLoggedOnce) {
  assets.Write("c/one.json", R"({"length": 1})");
  assets.Write("good.json", R"({"states": [{"name": "S", "clip": "c/one.json"}, {"name": "T", "clip": "c/one.json"}]})");
  assets.Write("bad.json", R"({"states": [{"name": "S", "clip": "c/none.json"}]})");
  engine::LogCapture cap;
  Animator* first = MakeRig("good.json");
  Animator* second = MakeRig("good.json");
  // An update of zero length still loads the controllers, without moving any state.
  Run(0.0f);  // a path set after creation loads with the next update
  ASSERT_NE(first->GetController(), nullptr);
  EXPECT_EQ(first->GetController(), second->GetController());
  EXPECT_EQ(AnimationSystem::Of(world).Library().LoadCount(), 2u) << "one controller, one clip";
  // The clip file is absent, so the controller that names it fails as well. The calls on these two
  // animators and the three updates after them must not repeat the load or its errors.
  Animator* broken = MakeRig("bad.json");
  Animator* broken2 = MakeRig("bad.json");
  broken->SetBool("X", true);
  broken2->Play("S");
  Run(0.1f, 3);
  EXPECT_FALSE(broken->HasController());
  EXPECT_EQ(broken->CurrentStateName(), "");
  // The clip is loaded while the controller is being parsed, so its error is logged before the
  // controller's. The two together name the absent file and the place that refers to it.
  const auto errors = cap.Errors();
  ASSERT_EQ(errors.size(), 2u) << "the clip's error, then the controller's";
  EXPECT_NE(errors[0].find("none.json: file not found"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("bad.json: /states/0/clip: cannot load the clip \"c/none.json\""), std::string::npos)
      << errors[1];
  // No update runs for this rig. The error is there all the same, because asking an animator about
  // its controller or its parameters loads it.
  Animator* missing = MakeRig("absent.json");
  missing->SetTrigger("Any");
  EXPECT_FALSE(missing->HasController());
  EXPECT_NE(cap.Errors().back().find("absent.json: file not found"), std::string::npos);
}

// A Controller path changed between two controllers, back, and to none: each change loads what
// the path now names, and starts over in its default state.
TEST_F(AnimatorTest, AChangedControllerPathLoadsTheControllerItNames) {
  assets.Write("c/one.json", R"({"length": 1})");
  assets.Write("walk.controller.json", R"({"states": [{"name": "Walk", "clip": "c/one.json"}, {"name": "Run", "clip": "c/one.json"}]})");
  assets.Write("fall.controller.json", R"({"states": [{"name": "Fall", "clip": "c/one.json"}]})");
  Animator* a = MakeRig("walk.controller.json");
  Run(0.1f);
  // Leaves the default state on purpose. When the walk controller comes back below, it has to be
  // in "Walk", not in the "Run" it was in before.
  a->Play("Run");
  Run(0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Run");
  const struct {
    const char* path;
    const char* state;
  } steps[] = {{"fall.controller.json", "Fall"}, {"walk.controller.json", "Walk"}, {"", ""}, {"walk.controller.json", "Walk"}};
  // An empty path unloads the controller, and the state name is then empty too. Setting a path
  // again after that works as it does the first time.
  for (const auto& step : steps) {
    a->Controller = step.path;
    Run(0.1f);
    EXPECT_EQ(a->HasController(), *step.path != '\0') << step.path;
    EXPECT_EQ(a->CurrentStateName(), step.state) << step.path;
  }
  // The three files are the shared clip and the two controllers. Going back to
  // walk.controller.json twice does not load it again.
  EXPECT_EQ(AnimationSystem::Of(world).Library().LoadCount(), 3u) << "each file once";
}

// A path asked for again is the controller found the first time, until the store's root
// changes: then the same path is the new root's file.
TEST(AnimationLibrary, AControllerPathIsFoundBelowTheRootOfTheStoreAskingForIt) {
  // Both roots hold the same relative paths with different contents, so the name of the first
  // state tells which root was used.
  TempAssets first, second;
  first.Write("c/a.json", R"({"length": 1})");
  second.Write("c/a.json", R"({"length": 2})");
  first.Write("rig.json", R"({"states": [{"name": "InFirst", "clip": "c/a.json"}]})");
  second.Write("rig.json", R"({"states": [{"name": "InSecond", "clip": "c/a.json"}]})");
  engine::TypeRegistry types;
  engine::ResourceStore store(types);
  AnimationLibrary library;
  // Looks the controller up anew on every call. It returns "none" when the load fails, so a
  // failure shows as a wrong name and not as a crash.
  const auto firstState = [&] {
    const auto c = library.LoadController(store, "rig.json");
    return c && !c->states.empty() ? c->states[0].name : std::string("none");
  };
  store.SetRoot(first.root);
  EXPECT_EQ(firstState(), "InFirst");
  // Compares pointers: the second request returns the very same controller object, not an equal
  // copy.
  EXPECT_EQ(library.LoadController(store, "rig.json"), library.LoadController(store, "rig.json"));
  store.SetRoot(second.root);
  EXPECT_EQ(firstState(), "InSecond");
  // Going back to the first root must find what was loaded from it before. The count of 4 below
  // would be higher if a change of root threw away earlier loads.
  store.SetRoot(first.root);
  EXPECT_EQ(firstState(), "InFirst");
  EXPECT_EQ(library.LoadCount(), 4u) << "each root's controller and clip, once";
}

// Pairs a faulty text with the start of its error message, made of the path to the faulty value
// inside the JSON and the problem found there.
struct LoadErrorCase {
  const char* text;
  const char* error;  // expected after "<file>: "
};

// ParseClip works on text, so no files are written. Each text has one fault, because parsing
// reports a single error. Some show where a limit lies: 1e300 is valid JSON but out of range, two
// keys at the same time are refused as not increasing, and misspelled keys are reported and not
// ignored.
TEST(AnimationLibrary, ClipLoadErrorsNameThePlaceAndTheProblem) {
  const std::vector<LoadErrorCase> cases = {
      {R"({"length": 1,)", "not valid JSON"},
      {R"([1, 2])", "/: expected an object"},
      {R"({"loop": true})", "/: missing \"length\""},
      {R"({"length": 0})", "/length: the length must be at least 0.001 seconds"},
      {R"({"length": "1"})", "/length: expected a number"},
      {R"({"length": 1e300})", "/length: the number is out of range"},
      {R"({"length": 1, "lenght": 2})", "/lenght: unknown key"},
      {R"({"length": 1, "tracks": [{"path": "A", "position": [[0, 1, 2]]}]})",
       "/tracks/0/position/0: expected a key [time, x, y, z]"},
      {R"({"length": 1, "tracks": [{"path": "A", "rotation": [[0, 0,0,0], [0, 1,0,0]]}]})",
       "/tracks/0/rotation/1/0: key times must increase"},
      {R"({"length": 1, "tracks": [{"path": "A", "scale": [[1.5, 1,1,1]]}]})",
       "/tracks/0/scale/0/0: the key time is outside the clip's length"},
      {R"({"length": 1, "tracks": [{"path": "A", "position": []}]})", "/tracks/0/position: expected at least one key"},
      {R"({"length": 1, "tracks": [{"path": "A"}]})", "/tracks/0: a track needs \"position\", \"rotation\" or \"scale\" keys"},
      {R"({"length": 1, "tracks": [{"position": [[0, 0,0,0]]}]})", "/tracks/0: missing \"path\""},
      {R"({"length": 1, "tracks": [{"path": "A", "position": [[0, 0,0,0]]}, {"path": "A", "scale": [[0, 1,1,1]]}]})",
       "/tracks/1/path: another track animates this path"},
      {R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0: missing \"method\""},
      {R"({"length": 1, "events": [{"time": 2, "method": "A"}]})", "/events/0/time: the event time is outside the clip's length"},
      {R"({"length": 1, "events": [{"time": 0, "method": ""}]})", "/events/0/method: must not be empty"},
      {R"({"length": 1, "rootMotion": [[0, 0,0]]})", "/rootMotion/0: expected a key [time, x, y, z]"},
  };
  for (const LoadErrorCase& c : cases) {
    std::string error;
    EXPECT_EQ(AnimationLibrary::ParseClip(c.text, "clip.json", error), nullptr) << c.text;
    // A find from the back limited to position 0 can only match at the very start, so this tests
    // for a prefix: the file name and the place must come first, and more text may follow.
    EXPECT_EQ(error.rfind(std::string("clip.json: ") + c.error, 0), 0u) << c.text << "\n  gave: " << error;
  }
}

// Checks the rules between the parts of a controller: names that must be unique or must exist, and
// keys that are allowed only for one kind of parameter or transition.
TEST(AnimationLibrary, ControllerLoadErrorsNameThePlaceAndTheProblem) {
  auto clip = std::make_shared<engine::AnimationClip>();
  // Stands in for loading clips from files. The path "c.json" gives an empty clip and any other
  // path gives null, which the parser must report as a clip that cannot be loaded.
  const AnimationLibrary::ClipLoader loader = [&](const std::string& path) {
    return path == "c.json" ? clip : std::shared_ptr<engine::AnimationClip>();
  };
  const std::string states = R"("states": [{"name": "S", "clip": "c.json"}, {"name": "T", "clip": "c.json"}])";
  const std::string params = R"("parameters": [{"name": "B", "kind": "bool"}, {"name": "G", "kind": "trigger"}])";
  // Wraps one or more transitions in a controller that is otherwise valid, with states S and T,
  // bool B and trigger G, so an error can only come from the transition text.
  auto withTransition = [&](const std::string& t) { return "{" + params + ", " + states + R"(, "transitions": [)" + t + "]}"; };
  const std::vector<std::pair<std::string, const char*>> cases = {
      {R"({"parameters": []})", "/: missing \"states\""},
      {R"({"states": []})", "/states: expected at least one state"},
      {R"({"states": [{"name": "S", "clip": "other.json"}]})", "/states/0/clip: cannot load the clip \"other.json\""},
      {R"({"states": [{"name": "S"}]})", "/states/0: missing \"clip\""},
      {R"({"states": [{"name": "S", "clip": "c.json", "speed": -1}]})", "/states/0/speed: must not be negative"},
      {R"({"states": [{"name": "S", "clip": "c.json"}, {"name": "S", "clip": "c.json"}]})",
       "/states/1/name: another state has this name"},
      {R"({"states": [{"name": "Any State", "clip": "c.json"}]})", "/states/0/name: \"Any State\" is reserved"},
      {R"({"parameters": [{"name": "P", "kind": "float"}], "states": [{"name": "S", "clip": "c.json"}]})",
       "/parameters/0/kind: expected \"bool\" or \"trigger\""},
      {R"({"parameters": [{"name": "P", "kind": "trigger", "default": true}], "states": [{"name": "S", "clip": "c.json"}]})",
       "/parameters/0/default: a trigger takes no default"},
      {R"({"parameters": [{"name": "P", "kind": "bool"}, {"name": "P", "kind": "bool"}], "states": [{"name": "S", "clip": "c.json"}]})",
       "/parameters/1/name: another parameter has this name"},
      {R"({"defaultState": "Z", "states": [{"name": "S", "clip": "c.json"}]})", "/defaultState: unknown state \"Z\""},
      {withTransition(R"({"from": "S", "to": "Z", "exitTime": 1})"), "/transitions/0/to: unknown state \"Z\""},
      {withTransition(R"({"from": "Q", "to": "S", "exitTime": 1})"), "/transitions/0/from: unknown state \"Q\""},
      {withTransition(R"({"from": "S", "to": "T"})"), "/transitions/0: a transition needs conditions or an exit time"},
      {withTransition(R"({"from": "S", "to": "T", "conditions": [{"param": "Nope", "equals": true}]})"),
       "/transitions/0/conditions/0/param: unknown parameter \"Nope\""},
      {withTransition(R"({"from": "S", "to": "T", "conditions": [{"param": "B"}]})"),
       "/transitions/0/conditions/0: missing \"equals\""},
      {withTransition(R"({"from": "S", "to": "T", "conditions": [{"param": "G", "equals": true}]})"),
       "/transitions/0/conditions/0/equals: a trigger condition takes no \"equals\""},
      {withTransition(R"({"from": "S", "to": "T", "exitTime": 1, "duration": -0.1})"),
       "/transitions/0/duration: must not be negative"},
      {withTransition(R"({"from": "S", "to": "T", "exitTime": 1, "canTransitionToSelf": true})"),
       "/transitions/0/canTransitionToSelf: only \"Any State\" transitions take this flag"},
      {withTransition(R"({"from": "S", "to": "T", "exitTime": 1}, {"from": "S", "to": "T", "exit": 1})"),
       "/transitions/1/exit: unknown key"},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    EXPECT_EQ(AnimationLibrary::ParseController(text, "ctrl.json", loader, error), nullptr) << text;
    EXPECT_EQ(error.rfind(std::string("ctrl.json: ") + expected, 0), 0u) << text << "\n  gave: " << error;
  }
  std::string error;
  // The counterpart to the cases above: a trigger condition without "equals" and the self flag on
  // an Any State transition are accepted, and so is a "comment" key although unknown keys are
  // errors.
  EXPECT_NE(AnimationLibrary::ParseController(withTransition(R"({"from": "Any State", "to": "T", "conditions": [{"param": "G"}],
      "canTransitionToSelf": false, "duration": 0.2, "comment": "authoring note"})"),
                                              "ctrl.json", loader, error),
            nullptr)
      << error;
}

// Bones are found by their paths below the animator's object whatever order the tracks list them
// in: the first child of a name is taken at each step, as Transform::Find does ("." and an empty
// name stay, ".." goes up), and a bone below a missing one is missing too.
TEST_F(AnimatorTest, NestedBonesAreFoundByTheirPathsInAnyTrackOrder) {
  assets.Write("c/deep.json", R"({"length": 1, "tracks": [
      {"path": "Bone/Leg/Foot", "position": [[0, 3,0,0]]}, {"path": "Bone", "position": [[0, 1,0,0]]},
      {"path": "Bone/Leg", "position": [[0, 2,0,0]]}, {"path": "Bone/Leg/Foot/Toe", "position": [[0, 4,0,0]]},
      {"path": "Bone/Leg/../Arm/Hand", "position": [[0, 5,0,0]]}, {"path": "Bone/Arm/Hand", "position": [[0, 6,0,0]]},
      {"path": "Bone/Gone", "position": [[0, 7,0,0]]}, {"path": "Bone/Gone/Deeper", "position": [[0, 8,0,0]]},
      {"path": "Bone/Leg/.//Knee/", "position": [[0, 9,0,0]]}]})");
  assets.Write("m.json", R"({"states": [{"name": "S", "clip": "c/deep.json"}]})");
  engine::LogCapture cap;
  MakeRig("m.json");
  // The bones are made after the animator but before the first update. They are found all the
  // same, because paths are resolved when the controller is bound and not when the component is
  // added.
  const auto child = [this](engine::GameObject* parent, const char* name) {
    return world.CreateObject(name, &parent->GetTransform());
  };
  engine::GameObject* leg = child(bone, "Leg");
  engine::GameObject* foot = child(leg, "Foot");
  engine::GameObject* toe = child(foot, "Toe");
  engine::GameObject* knee = child(leg, "Knee");
  // The first of two children named "Arm". A path takes the first match and does not go back to
  // try the next one, so both paths through "Arm" to "Hand" end here and are missing.
  engine::GameObject* armWithoutHand = child(bone, "Arm");
  engine::GameObject* arm = child(bone, "Arm");
  engine::GameObject* hand = child(arm, "Hand");
  Run(0.1f);
  // Exact comparison works here because each track has a single key, so its value is constant over
  // the clip.
  EXPECT_EQ(bone->GetTransform().LocalPosition().x, 1.0f);
  EXPECT_EQ(leg->GetTransform().LocalPosition().x, 2.0f);
  EXPECT_EQ(foot->GetTransform().LocalPosition().x, 3.0f);
  EXPECT_EQ(toe->GetTransform().LocalPosition().x, 4.0f);
  EXPECT_EQ(knee->GetTransform().LocalPosition().x, 9.0f);  // "." and empty names stay where they are
  EXPECT_EQ(armWithoutHand->GetTransform().LocalPosition().x, 0.0f);
  EXPECT_EQ(hand->GetTransform().LocalPosition().x, 0.0f);  // the first "Arm" has no "Hand"
  std::vector<std::string> missing;
  // Takes the quoted path out of each message; 11 is the length of the text up to and including
  // the opening quote. The paths come in the order of the tracks in the file, and a missing child
  // is reported separately from its missing parent.
  for (const std::string& e : cap.Errors())
    if (const size_t at = e.find("no object \""); at != std::string::npos) missing.push_back(e.substr(at + 11, e.find('"', at + 11) - at - 11));
  EXPECT_EQ(missing, (std::vector<std::string>{"Bone/Leg/../Arm/Hand", "Bone/Arm/Hand", "Bone/Gone", "Bone/Gone/Deeper"}));
}

TEST_F(AnimatorTest, MissingBonesAreLoggedOnceAndTheRestStillAnimates) {
  assets.Write("c/two.json", R"({"length": 1, "tracks": [
      {"path": "Bone", "position": [[0, 1,1,1]]}, {"path": "Bone/Gone", "position": [[0, 2,2,2]]}]})");
  assets.Write("m.json", R"({"states": [{"name": "S", "clip": "c/two.json"}]})");
  engine::LogCapture cap;
  MakeRig("m.json");
  Run(0.1f, 2);
  EXPECT_EQ(bone->GetTransform().LocalPosition(), glm::vec3(1.0f));
  // A second rig with the same controller lacks the same bone. The error is not logged again, so
  // the count stays at one for both rigs.
  MakeRig("m.json");
  Run(0.1f);
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("no object \"Bone/Gone\" below \"Rig\""), std::string::npos) << cap.Errors()[0];
}

// Animators keep their bones between frames: a bone freed in play is left alone from then on
// (the rest still animate), a bone made again under the same path is not the old one, and a new
// controller poses its own bones in the frame it is bound, without any object having been freed.
TEST_F(AnimatorTest, BonesFreedInPlayAreLeftAloneAndANewControllerPosesItsOwn) {
  assets.Write("c/slide.json", R"({"length": 1, "loop": true, "tracks": [
      {"path": "Bone", "position": [[0, 0,0,0], [1, 1,0,0]]}, {"path": "Bone/Leg", "position": [[0, 0,0,0], [1, 0,2,0]]}]})");
  assets.Write("c/lift.json", R"({"length": 1, "tracks": [{"path": "Bone/Arm", "position": [[0, 0,0,3]]}]})");
  assets.Write("slide.json", R"({"states": [{"name": "S", "clip": "c/slide.json"}]})");
  assets.Write("lift.json", R"({"states": [{"name": "L", "clip": "c/lift.json"}]})");
  Animator* a = MakeRig("slide.json");
  engine::GameObject* leg = world.CreateObject("Leg", &bone->GetTransform());
  engine::GameObject* arm = world.CreateObject("Arm", &bone->GetTransform());
  Run(0.25f);
  EXPECT_FLOAT_EQ(bone->GetTransform().LocalPosition().x, 0.25f);
  EXPECT_FLOAT_EQ(leg->GetTransform().LocalPosition().y, 0.5f);

  // The leg has to be really freed and not just marked, so that the animator's kept reference is
  // put to the test in the next update.
  world.Destroy(leg);
  world.SweepDestroyed();
  engine::GameObject* newLeg = world.CreateObject("Leg", &bone->GetTransform());
  Run(0.25f);
  // The clip is at 0.5 s, so the bone is at x 0.5. The new Leg would be at y 1 if the animator had
  // looked the path up again.
  EXPECT_FLOAT_EQ(bone->GetTransform().LocalPosition().x, 0.5f);
  EXPECT_EQ(newLeg->GetTransform().LocalPosition(), glm::vec3(0.0f)) << "bound once: the new Leg is not the clip's";

  // The path changes while no object is freed, so binding the new bones cannot depend on the
  // sweep. The arm must be posed by this very update.
  a->Controller = "lift.json";
  Run(0.25f);
  EXPECT_EQ(arm->GetTransform().LocalPosition(), glm::vec3(0, 0, 3));
}

}  // namespace

// Animators of one controller share the poses they make in a frame. A crowd must pose exactly as
// each of its rigs poses alone: together when their state, time and fade agree, apart when any of
// them differs or when the state takes a channel from the rig's own bind pose.
TEST_F(AnimatorTest, ACrowdPosesBitForBitAsEachRigAlone) {
  // Walk and Run animate every channel the controller does (the bone's position and rotation);
  // Wave only turns it, so its position is each rig's own. RunSlowly fades into Run over twice the
  // time: the same clip times with another weight.
  assets.Write("c/walk.json", R"({"length": 0.6, "loop": true, "tracks": [
      {"path": "Bone", "position": [[0, 0,0,0], [0.3, 0,0.2,0.1], [0.6, 0,0,0]],
                       "rotation": [[0, 0,0,0], [0.3, 20,5,0], [0.6, 0,0,0]]}]})");
  assets.Write("c/run.json", R"({"length": 0.4, "loop": true, "tracks": [
      {"path": "Bone", "position": [[0, 0,0.1,0], [0.2, 0,0.5,0.3], [0.4, 0,0.1,0]],
                       "rotation": [[0, 30,0,0], [0.2, -30,5,0], [0.4, 30,0,0]]}]})");
  assets.Write("c/wave.json", R"({"length": 1, "loop": true, "tracks": [
      {"path": "Bone", "rotation": [[0, 0,0,10], [0.5, 0,0,60], [1, 0,0,10]]}]})");
  assets.Write("c/hop.json", R"({"length": 0.5, "loop": true, "tracks": [
      {"path": "Bone", "position": [[0, 0,0,0], [0.25, 0,0.6,0], [0.5, 0,0,0]], "rotation": [[0, 0,0,0]]}]})");
  assets.Write("crowd.json", R"({"parameters": [{"name": "Wave", "kind": "bool"}, {"name": "Run", "kind": "bool"},
                     {"name": "RunSlowly", "kind": "bool"}],
      "states": [{"name": "Walk", "clip": "c/walk.json"}, {"name": "Run", "clip": "c/run.json"},
                 {"name": "Wave", "clip": "c/wave.json"}, {"name": "Hop", "clip": "c/hop.json"}],
      "transitions": [{"from": "Walk", "to": "Wave", "conditions": [{"param": "Wave", "equals": true}], "duration": 0.2},
                      {"from": "Walk", "to": "Run", "conditions": [{"param": "Run", "equals": true}], "duration": 0.2},
                      {"from": "Walk", "to": "Run", "conditions": [{"param": "RunSlowly", "equals": true}], "duration": 0.4},
                      {"from": "Hop", "to": "Run", "conditions": [{"param": "Run", "equals": true}], "duration": 0.2}]})");
  // Describes one rig. Most entries differ from an earlier one in a single field, so a pose shared
  // wrongly between the two shows up in a named case.
  struct Rig {
    const char* what;
    int bornAt;         // frame it is made in
    const char* start;  // the state it is put in when made ("" : the default, Walk)
    // Must not lie before bornAt, since the parameter is set on an animator that has to exist by
    // then.
    int changeAt;       // frame its parameter is set (-1: never)
    const char* param;
    float speed;
    float bindY;        // the bone's authored height
  };
  const std::vector<Rig> rigs = {
      {"walks from the start", 0, "", -1, "", 1.0f, 5.0f},
      {"its twin", 0, "", -1, "", 1.0f, 5.0f},
      {"a twin with a taller bone", 0, "", -1, "", 1.0f, 7.0f},
      {"made three frames later", 3, "", -1, "", 1.0f, 5.0f},
      {"faster", 0, "", -1, "", 1.5f, 5.0f},
      {"waves at frame 5", 0, "", 5, "Wave", 1.0f, 5.0f},
      {"waves at frame 5 with a taller bone", 0, "", 5, "Wave", 1.0f, 7.0f},
      {"waves at frame 6", 0, "", 6, "Wave", 1.0f, 5.0f},
      {"runs at frame 5", 0, "", 5, "Run", 1.0f, 5.0f},
      {"runs at frame 5 with a taller bone", 0, "", 5, "Run", 1.0f, 7.0f},
      {"runs slowly at frame 5", 0, "", 5, "RunSlowly", 1.0f, 5.0f},
      {"made three frames later, runs at frame 8", 3, "", 8, "Run", 1.0f, 5.0f},
      {"runs at frame 8", 0, "", 8, "Run", 1.0f, 5.0f},
      {"hops, runs at frame 8", 0, "Hop", 8, "Run", 1.0f, 5.0f},
  };
  constexpr int kFrames = 40;
  constexpr float kStep = 1.0f / 60.0f;
  // Seven floats that are compared as raw memory, so a field added here must not bring padding
  // with it: padding bytes have no defined value and would make equal poses differ.
  struct Pose {
    glm::vec3 pos;
    glm::quat rot;
  };
  // poses[rig][frame]; rigs empty: every rig in one world, else only rig `only`.
  const auto play = [&](int only) {
    testutil::TestWorld w;
    w.Resources().SetRoot(assets.root);
    std::vector<Animator*> animators(rigs.size(), nullptr);
    std::vector<engine::Transform*> bones(rigs.size(), nullptr);
    std::vector<std::vector<Pose>> poses(rigs.size());
    for (int f = 0; f < kFrames; ++f) {
      for (size_t i = 0; i < rigs.size(); ++i) {
        if (only >= 0 && static_cast<int>(i) != only) continue;
        // A rig is made, started and given its parameter before the frame's update, so all of this
        // takes effect in that same frame.
        if (rigs[i].bornAt == f) {
          engine::GameObject* root = w.CreateObject("Rig");
          engine::GameObject* b = w.CreateObject("Bone", &root->GetTransform());
          b->GetTransform().SetLocalPosition({0, rigs[i].bindY, 0});
          animators[i] = root->AddComponent<Animator>();
          animators[i]->Controller = "crowd.json";
          animators[i]->Speed = rigs[i].speed;
          // Play comes before the first update and loads the controller by itself. Without a start
          // name the animator begins in the first state of the file, Walk.
          if (*rigs[i].start) animators[i]->Play(rigs[i].start);
          bones[i] = &b->GetTransform();
        }
        if (rigs[i].changeAt == f) animators[i]->SetBool(rigs[i].param, true);
      }
      AnimationSystem::Of(w).Animate(kStep);
      for (size_t i = 0; i < rigs.size(); ++i)
        if (bones[i]) poses[i].push_back({bones[i]->LocalPosition(), bones[i]->LocalRotation()});
    }
    return poses;
  };
  const auto together = play(-1);
  for (size_t i = 0; i < rigs.size(); ++i) {
    SCOPED_TRACE(rigs[i].what);
    const auto alone = play(static_cast<int>(i));
    // Stops the test when the lengths differ, since the loop below indexes both lists by the
    // length of one.
    ASSERT_EQ(together[i].size(), alone[i].size());
    for (size_t f = 0; f < alone[i].size(); ++f) {
      // Bit patterns: a shared pose must be the very numbers the rig makes on its own.
      EXPECT_EQ(std::memcmp(&together[i][f], &alone[i][f], sizeof(Pose)), 0)
          << "frame " << f << ": " << glm::to_string(together[i][f].pos) << " against " << glm::to_string(alone[i][f].pos);
    }
  }
  // The rigs that differ from the first really pose differently (the comparison can see a wrong share).
  EXPECT_NE(together[0].back().pos, together[3].back().pos);
  // Both are in Wave, which leaves the position to the bind pose, so their heights are 5 and 7.
  EXPECT_NE(together[5].back().pos, together[6].back().pos);
  // Four updates into the fade, about 0.067 s: the weight of Run is 1/3 with the 0.2 s fade and
  // 1/6 with the 0.4 s one, while the clip times are equal.
  EXPECT_NE(together[8][8].pos, together[10][8].pos);
  EXPECT_NE(together[11][10].pos, together[12][10].pos);
  // Both are three updates into a fade to Run with the same weight. Only the state they fade from
  // differs, Walk against Hop.
  EXPECT_NE(together[12][10].pos, together[13][10].pos);
}
