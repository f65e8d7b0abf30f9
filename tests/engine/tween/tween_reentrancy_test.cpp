// Callbacks that kill, complete, pause or start tweens while the engine is updating.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>

#include "engine/core/log.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

// Three linear tweens A, B, C (0 -> 1 over 1 s, created in that order) with counters.
struct Ctx {
  // The nested Update case reads this. Its callback is not wrapped in Once, so each of the two
  // outer updates logs one error, while the sets still go 1 then 2 as in an undisturbed run.
  LogCapture log;
  TweenEngine engine;
  std::array<float, 3> values{};
  std::array<int, 3> sets{};
  std::array<int, 3> completes{};
  std::array<int, 3> kills{};
  std::array<std::function<void()>, 3> onGet;  // runs inside the getter
  std::array<std::function<void()>, 3> onSet;  // runs inside the setter
  std::array<Tween, 3> tweens;
  std::deque<float> spawned;  // values of tweens started by callbacks (deque: stable addresses)
  int spawnedSets = 0;
  int target = 0;

  // The getters, setters and callbacks capture this, so a Ctx has to stay at one address for as
  // long as its engine runs them.
  Ctx() {
    for (int i = 0; i < 3; ++i) {
      tweens[i] = engine
                      .To(
                          [this, i] {
                            // The hook is moved out of its slot before it runs, so it fires on the
                            // first read only. If it kills the tween, the setter must not follow:
                            // the getter case expects 0 sets for B.
                            if (onGet[i]) std::exchange(onGet[i], nullptr)();
                            return values[i];
                          },
                          [this, i](float v) {
                            // Counted before the hook runs, so a setter that kills its own tween
                            // still shows 1 set, and stays at 1 after the second update.
                            ++sets[i];
                            values[i] = v;
                            if (onSet[i]) std::exchange(onSet[i], nullptr)();
                          },
                          1.0f, 1.0f, {.ease = Ease::Linear})
                      .OnComplete([this, i] { ++completes[i]; })
                      .OnKill([this, i] { ++kills[i]; });
    }
  }
  Tween Spawn(const void* spawnTarget = nullptr) {
    float& v = spawned.emplace_back(0.0f);
    return engine.To([&v] { return v; },
                     [this, &v](float x) {
                       ++spawnedSets;
                       v = x;
                     },
                     1.0f, 1.0f, {.ease = Ease::Linear, .target = spawnTarget});
  }
  Tween& A() { return tweens[0]; }
  Tween& B() { return tweens[1]; }
  Tween& C() { return tweens[2]; }
  // Wraps an action so that it runs the first time only.
  static std::function<void()> Once(std::function<void()> fn) {
    return [fn = std::move(fn), done = false]() mutable {
      // The flag is set before fn is called, so if fn makes the same callback fire again, the
      // nested call does nothing.
      if (!std::exchange(done, true)) fn();
    };
  }
};

struct Case {
  const char* name;
  std::function<void(Ctx&)> arm;
  // Running setter totals in the order A, B, C, not the number per update: an undisturbed tween
  // reads 1 here and 2 in the next field.
  std::array<int, 3> setsAfterFirst;
  std::array<int, 3> setsAfterSecond;
  int spawnedSetsAfterFirst;
  int spawnedSetsAfterSecond;
  std::function<void(Ctx&)> check;
};

TEST(TweenReentrancy, CallbacksThatChangeTweensNeverSkipOrStallOthers) {
  const Case cases[] = {
      {"OnUpdateKillsItsOwnTween", [](Ctx& x) { x.B().OnUpdate(Ctx::Once([&x] { x.B().Kill(); })); },
       {1, 1, 1}, {2, 1, 2}, 0, 0,
       [](Ctx& x) {
         EXPECT_EQ(x.kills[1], 1);
         EXPECT_EQ(x.completes[1], 0);
       }},
      {"OnUpdateKillsALaterTween", [](Ctx& x) { x.B().OnUpdate(Ctx::Once([&x] { x.C().Kill(); })); },
       {1, 1, 0}, {2, 2, 0}, 0, 0, [](Ctx& x) { EXPECT_EQ(x.kills[2], 1); }},
      {"OnUpdateKillsAnEarlierTween", [](Ctx& x) { x.B().OnUpdate(Ctx::Once([&x] { x.A().Kill(); })); },
       {1, 1, 1}, {1, 2, 2}, 0, 0, nullptr},
      {"OnUpdatePausesALaterTween", [](Ctx& x) { x.B().OnUpdate(Ctx::Once([&x] { x.C().Pause(); })); },
       {1, 1, 0}, {2, 2, 0}, 0, 0, [](Ctx& x) { EXPECT_TRUE(x.C().IsActive()); }},
      {"OnUpdateStartsATweenThatWaitsForTheNextUpdate",
       [](Ctx& x) { x.B().OnUpdate(Ctx::Once([&x] { x.Spawn(); })); }, {1, 1, 1}, {2, 2, 2}, 0, 1,
       [](Ctx& x) { EXPECT_EQ(x.spawned[0], 0.25f); }},
      {"OnUpdateKillsAndStartsInOneGo",
       [](Ctx& x) {
         // C is killed before its turn and a tween is started in the same callback. The spawned
         // count of 0 after the first update shows that the new tween is not played in C's place.
         x.B().OnUpdate(Ctx::Once([&x] {
           x.C().Kill();
           x.Spawn();
         }));
       },
       {1, 1, 0}, {2, 2, 0}, 0, 1, nullptr},
      {"OnUpdateStartsEnoughTweensToGrowThePool",
       [](Ctx& x) {
         x.B().OnUpdate(Ctx::Once([&x] {
           // C comes after B in the update order, and its single set shows that the update carries
           // on correctly after 3000 insertions in the middle of it.
           for (int i = 0; i < 3000; ++i) x.Spawn();
         }));
       },
       {1, 1, 1}, {2, 2, 2}, 0, 3000, nullptr},
      {"OnUpdateKillsEverything", [](Ctx& x) { x.B().OnUpdate(Ctx::Once([&x] { x.engine.KillAll(); })); },
       {1, 1, 0}, {1, 1, 0}, 0, 0,
       [](Ctx& x) {
         EXPECT_EQ(x.engine.ActiveCount(), 0u);
         EXPECT_EQ(x.kills, (std::array<int, 3>{1, 1, 1}));
       }},
      {"OnUpdateCompletesItsOwnTween", [](Ctx& x) { x.B().OnUpdate(Ctx::Once([&x] { x.B().Complete(); })); },
       {1, 2, 1}, {2, 2, 2}, 0, 0,
       [](Ctx& x) {
         // B is set twice in the first update, to 0.25 by the normal step and then to 1 by
         // Complete, and not again.
         EXPECT_EQ(x.values[1], 1.0f);
         EXPECT_EQ(x.completes[1], 1);
         EXPECT_EQ(x.kills[1], 1);
       }},
      {"OnUpdateCompletesEveryTweenOfATarget",
       [](Ctx& x) {
         for (Tween& t : x.tweens) t.SetTarget(&x.target);
         // A and B have been stepped to 0.25 by now, so completing adds a second set; C has not
         // had its turn and gets only the final one. Hence {2, 2, 1}, unchanged by the second
         // update.
         x.B().OnUpdate(Ctx::Once([&x] { x.engine.Kill(&x.target, true); }));
       },
       {2, 2, 1}, {2, 2, 1}, 0, 0,
       [](Ctx& x) {
         EXPECT_EQ(x.values, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
         EXPECT_EQ(x.completes, (std::array<int, 3>{1, 1, 1}));
       }},
      {"OnCompleteStartsTheNextMoveAndKillsAnother",
       [](Ctx& x) {
         x.A().OnUpdate(Ctx::Once([&x] { x.B().Complete(); }));
         x.B().OnComplete([&x] {
           x.Spawn();
           x.C().Kill();
         });
       },
       {1, 1, 0}, {2, 1, 0}, 0, 1, nullptr},
      {"OnKillStartsATweenOnTheTargetBeingKilled",
       [](Ctx& x) {
         for (Tween& t : x.tweens) t.SetTarget(&x.target);
         x.B().OnKill([&x] { x.Spawn(&x.target); });
         // Kill returns 3 although B's kill callback adds a fourth tween to the target meanwhile:
         // the new one is neither counted nor killed, and is still running at the end.
         x.A().OnUpdate(Ctx::Once([&x] { EXPECT_EQ(x.engine.Kill(&x.target), 3); }));
       },
       {1, 0, 0}, {1, 0, 0}, 0, 1, [](Ctx& x) { EXPECT_TRUE(x.engine.IsTweening(&x.target)); }},
      {"SetterKillsItsOwnTween", [](Ctx& x) { x.onSet[1] = [&x] { x.B().Kill(); }; },
       {1, 1, 1}, {2, 1, 2}, 0, 0, [](Ctx& x) { EXPECT_EQ(x.completes[1], 0); }},
      {"GetterKillsItsOwnTween", [](Ctx& x) { x.onGet[1] = [&x] { x.B().Kill(); }; },
       {1, 0, 1}, {2, 0, 2}, 0, 0, nullptr},
      {"OnUpdateCallsUpdate", [](Ctx& x) { x.B().OnUpdate([&x] { x.engine.Update(0.5f, 0.5f); }); },
       {1, 1, 1}, {2, 2, 2}, 0, 0, [](Ctx& x) { EXPECT_EQ(x.log.Errors().size(), 2u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ctx x;
    c.arm(x);
    // A quarter is exact in binary, so the checks can compare floats with ==.
    x.engine.Update(0.25f, 0.25f);
    EXPECT_EQ(x.sets, c.setsAfterFirst);
    EXPECT_EQ(x.spawnedSets, c.spawnedSetsAfterFirst);
    x.engine.Update(0.25f, 0.25f);
    EXPECT_EQ(x.sets, c.setsAfterSecond);
    EXPECT_EQ(x.spawnedSets, c.spawnedSetsAfterSecond);
    if (c.check) c.check(x);
  }
}

}  // namespace
}  // namespace engine
