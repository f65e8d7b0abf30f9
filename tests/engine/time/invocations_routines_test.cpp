/*
 * Tests calls delayed by method name and coroutine routines on components, with a TestWorld
 * stepped frame by frame. Timed keeps the evidence: calls holds the invoked methods with their
 * game time, and steps counts how far a routine got. A test registers its component types,
 * schedules work, steps the world and compares these records with the world's own queues. Several
 * tests look at what happens to waiting work when its owner is deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace {

class Timed : public engine::Component {
 public:
  std::vector<std::pair<std::string, double>> calls;
  void GameOver() { calls.emplace_back("GameOver", GetWorld().GetTime().GameTime()); }
  void Blink() {
    calls.emplace_back("Blink", GetWorld().GetTime().GameTime());
    Invoke("Blink", 0.0f);  // re-arms for the next frame, never this one
  }
  int steps = 0;
  // steps tells where the routine stands: 1 while it waits for the seconds, 2 while it waits for
  // the frame, 3 once it has finished.
  engine::Routine Count(float wait) {
    ++steps;
    co_await engine::Seconds{wait};
    ++steps;
    co_await engine::NextFrame{};
    ++steps;
  }
  engine::Routine StopsItself() {
    co_await engine::NextFrame{};
    // The call returns into the running body, so it is the next co_await that the routine does not
    // come back from.
    StopAllRoutines();
    co_await engine::NextFrame{};
    ++steps;  // never reached
  }
};
// Invoke finds methods by the texts given here, so a name missing from this list cannot be
// scheduled.
PP_COMPONENT_TYPE(Timed) {
  t.Method("GameOver", &Timed::GameOver);
  t.Method("Blink", &Timed::Blink);
}

constexpr float kStep = 0.1f;

TEST(Invocations, FireAfterDelayInScaledTimeAndCancelByName) {
  testutil::TestWorld w;
  w.Types().Add<Timed>("Timed");
  auto* t = w.CreateObject("t")->AddComponent<Timed>();
  t->Invoke("GameOver", 1.0f);
  EXPECT_TRUE(t->IsInvoking("GameOver"));
  // Nine steps make 0.9 s, short of the delay; the tenth reaches 1.0 s.
  for (int i = 0; i < 9; ++i) w.Step(kStep);
  EXPECT_TRUE(t->calls.empty());
  w.Step(kStep);
  ASSERT_EQ(t->calls.size(), 1u);
  EXPECT_NEAR(t->calls[0].second, 1.0, 1e-6);

  t->calls.clear();
  t->Invoke("GameOver", 1.0f);
  w.GetTime().SetTimeScale(0.5f);  // twice as long in real time
  // At half scale a step adds 0.05 s of game time: 19 steps give 0.95 s and the 20th gives 1.0 s.
  for (int i = 0; i < 19; ++i) w.Step(kStep);
  EXPECT_TRUE(t->calls.empty());
  w.Step(kStep);
  EXPECT_EQ(t->calls.size(), 1u);

  t->calls.clear();
  t->Invoke("GameOver", 0.5f);
  t->Invoke("Blink", 0.5f);
  t->CancelInvoke("GameOver");
  EXPECT_FALSE(t->IsInvoking("GameOver"));
  EXPECT_TRUE(t->IsInvoking("Blink"));
  // Without a name it cancels whatever the component still has waiting, here Blink.
  t->CancelInvoke();
  EXPECT_FALSE(t->IsInvoking("Blink"));
}

TEST(Invocations, UnknownNameLogsAndSchedulesNothing) {
  testutil::TestWorld w;
  w.Types().Add<Timed>("Timed");
  auto* t = w.CreateObject("t")->AddComponent<Timed>();
  engine::LogCapture cap;
  t->Invoke("NoSuchMethod", 0.0f);
  EXPECT_EQ(cap.Errors().size(), 1u);
  EXPECT_EQ(w.Invocations().Count(), 0u);
}

// Blink invokes itself again with no delay. If that ran in the same frame, the first Step would
// never end; one call per Step gives 3.
TEST(Invocations, ZeroDelayFromInsideAnInvocationWaitsAFrame) {
  testutil::TestWorld w;
  w.Types().Add<Timed>("Timed");
  auto* t = w.CreateObject("t")->AddComponent<Timed>();
  t->Invoke("Blink", 0.0f);
  w.Step(kStep);
  w.Step(kStep);
  w.Step(kStep);
  EXPECT_EQ(t->calls.size(), 3u);
}

TEST(Invocations, DieWithTheirOwner) {
  testutil::TestWorld w;
  w.Types().Add<Timed>("Timed");
  auto* t = w.CreateObject("t")->AddComponent<Timed>();
  t->Invoke("GameOver", 0.1f);
  w.Destroy(&t->Object());
  w.Step(kStep);
  // The owner may be gone after the Step, so the test asks the world's queue and does not read
  // t->calls.
  EXPECT_EQ(w.Invocations().Count(), 0u);
}

TEST(Routines, WaitFramesAndGameSeconds) {
  testutil::TestWorld w;
  w.Types().Add<Timed>("Timed");
  auto* t = w.CreateObject("t")->AddComponent<Timed>();
  auto h = t->StartRoutine(t->Count(0.25f));
  EXPECT_EQ(t->steps, 1) << "runs at once up to its first wait";
  EXPECT_EQ(w.Routines().State(h), engine::RoutineState::Running);
  w.Step(kStep);
  w.Step(kStep);
  EXPECT_EQ(t->steps, 1);
  w.Step(kStep);  // 0.3 s >= 0.25 s
  EXPECT_EQ(t->steps, 2);
  w.Step(kStep);
  EXPECT_EQ(t->steps, 3);
  // The handle still answers after the end, which is how Succeeded and Aborted can be told apart.
  EXPECT_EQ(w.Routines().State(h), engine::RoutineState::Succeeded);
}

TEST(Routines, StoppedOnRequestWithOwnerOrFromInside) {
  testutil::TestWorld w;
  w.Types().Add<Timed>("Timed");
  auto* t = w.CreateObject("t")->AddComponent<Timed>();
  auto a = t->StartRoutine(t->Count(10.0f));
  t->StopRoutine(a);
  EXPECT_EQ(w.Routines().State(a), engine::RoutineState::Aborted);

  auto b = t->StartRoutine(t->StopsItself());
  w.Step(kStep);
  // The first step runs up to StopAllRoutines and the wait after it; this one would reach ++steps
  // if the routine were still alive.
  w.Step(kStep);
  EXPECT_EQ(w.Routines().State(b), engine::RoutineState::Aborted);
  EXPECT_EQ(t->steps, 1);  // only the first line of the aborted Count

  auto c = t->StartRoutine(t->Count(10.0f));
  t->Object().SetActive(false);
  EXPECT_EQ(w.Routines().State(c), engine::RoutineState::Aborted) << "deactivation stops routines";
  t->Object().SetActive(true);
  auto d = t->StartRoutine(t->Count(10.0f));
  w.Destroy(&t->Object());
  w.Step(kStep);
  EXPECT_EQ(w.Routines().State(d), engine::RoutineState::Aborted);
  EXPECT_EQ(w.Routines().Count(), 0u);
}

// Schedules work on another component from its own OnDisable or OnDestroy, as a dying manager
// may hand a last job to a part of its level.
class HandsOff : public engine::Component {
 public:
  Timed* to = nullptr;
  bool fromDisable = false;
  void OnDisable() override {
    if (fromDisable) HandOff();
  }
  void OnDestroy() override {
    if (!fromDisable) HandOff();
  }

 private:
  // The 0.2 s delays outlast the single 0.1 s frame before the counts are checked, so work that
  // was wrongly kept would still show in the queues.
  void HandOff() {
    to->Invoke("GameOver", 0.2f);
    to->StartRoutine(to->Count(0.2f));
  }
};
PP_COMPONENT_TYPE(HandsOff) {}

// Whatever a sweep's own hooks schedule on a component that dies in the same sweep goes with it,
// while a live component's invocation and routine, waiting in the same queues, carry on.
TEST(Invocations, ScheduledOnADyingComponentDuringItsSweepGoWithIt) {
  for (const bool fromDisable : {true, false}) {
    SCOPED_TRACE(fromDisable ? "from OnDisable" : "from OnDestroy");
    testutil::TestWorld w;
    w.Types().Add<Timed>("Timed");
    w.Types().Add<HandsOff>("HandsOff");
    auto* live = w.CreateObject("live")->AddComponent<Timed>();
    // Still waiting after the first step, so the counts of 1 below belong to this component.
    live->Invoke("GameOver", 0.3f);
    live->StartRoutine(live->Count(0.3f));
    engine::GameObject* parent = w.CreateObject("parent");
    auto* hands = parent->AddComponent<HandsOff>();
    hands->fromDisable = fromDisable;
    // Made after the hook's component, so it comes later in the sweep.
    hands->to = w.CreateObject("child", &parent->GetTransform())->AddComponent<Timed>();
    w.Destroy(parent);
    w.Step(kStep);
    EXPECT_EQ(w.Invocations().Count(), 1u);
    EXPECT_EQ(w.Routines().Count(), 1u);
    // Five frames in all, 0.5 s: enough for the 0.3 s waits, the extra frame in Count, and one to
    // spare for rounding.
    for (int i = 0; i < 4; ++i) w.Step(kStep);
    ASSERT_EQ(live->calls.size(), 1u);
    EXPECT_EQ(live->steps, 3);
    EXPECT_EQ(w.Invocations().Count(), 0u);
    EXPECT_EQ(w.Routines().Count(), 0u);
  }
}

}  // namespace
