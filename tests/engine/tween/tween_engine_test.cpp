/*
 * Drives TweenEngine with chosen time steps and checks the values, callbacks and states that
 * follow. TweenProp starts a float tween on a Prop, whose getter and setter count their calls, and
 * the returned handle then adds loops, callbacks or a pause. Update takes two step lengths, scaled
 * game time first and unscaled time second, and a tween follows one of them. The later tests cover
 * handles of dead tweens, calls made from inside callbacks, and reuse of the pool.
 */
#include "engine/tween/tween_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// A float value with a counting getter and setter.
struct Prop {
  float value = 0.0f;
  int gets = 0;
  int sets = 0;
};

Tween TweenProp(TweenEngine& engine, Prop& p, float end, float duration, TweenOptions options = {}) {
  // The engine's own default is a curve; Linear makes expected values plain fractions of the
  // elapsed time.
  if (!options.ease) options.ease = Ease::Linear;
  // Both lambdas refer to p itself, so p must outlive the updates of its tween.
  return engine.To(
      [&p] {
        ++p.gets;
        return p.value;
      },
      [&p](float v) {
        ++p.sets;
        p.value = v;
      },
      end, duration, std::move(options));
}

TEST(TweenEngine, FloatTweenFollowsItsEaseAndLandsExactlyOnTheEnd) {
  TweenEngine engine;
  Prop p{.value = 0.1f};
  int completions = 0;
  Tween t = TweenProp(engine, p, 0.7f, 1.0f).SetEase(Ease::OutQuad).OnComplete([&] { ++completions; });
  EXPECT_EQ(engine.ActiveCount(), 1u);
  engine.Update(0.5f, 0.5f);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, which gives 0.1 + 0.45 = 0.55.
  EXPECT_NEAR(p.value, 0.1f + 0.6f * 0.75f, 1e-6f);
  engine.Update(0.25f, 0.25f);
  EXPECT_NEAR(p.value, 0.1f + 0.6f * (1.0f - 0.0625f), 1e-6f);
  EXPECT_EQ(completions, 0);
  engine.Update(0.25f, 0.25f);
  // Compared exactly: the last step must set the end value itself, not a sum that rounds near it.
  EXPECT_EQ(p.value, 0.7f);
  EXPECT_EQ(completions, 1);
  // The start value is read once and then kept, while the setter runs once per update.
  EXPECT_EQ(p.gets, 1);
  EXPECT_EQ(p.sets, 3);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(engine.ActiveCount(), 0u);
  engine.Update(1.0f, 1.0f);
  EXPECT_EQ(p.sets, 3);
}

TEST(TweenEngine, VectorTweensInterpolateEveryComponent) {
  TweenEngine engine;
  glm::vec2 a(0.0f, 10.0f);
  glm::vec3 b(1.0f, 2.0f, 3.0f);
  glm::vec4 c(0.0f);
  const TweenOptions linear{.ease = Ease::Linear};
  engine.To([&] { return a; }, [&](glm::vec2 v) { a = v; }, glm::vec2(4.0f, 0.0f), 2.0f, linear);
  engine.To([&] { return b; }, [&](const glm::vec3& v) { b = v; }, glm::vec3(3.0f), 2.0f, linear);
  engine.To([&] { return c; }, [&](glm::vec4 v) { c = v; }, glm::vec4(2.0f, 4.0f, 6.0f, 8.0f), 2.0f, linear);
  engine.Update(1.0f, 1.0f);
  // Half of the 2 s has passed, so each component stands midway between its own start and end.
  EXPECT_EQ(a, glm::vec2(2.0f, 5.0f));
  EXPECT_EQ(b, glm::vec3(2.0f, 2.5f, 3.0f));
  EXPECT_EQ(c, glm::vec4(1.0f, 2.0f, 3.0f, 4.0f));
  engine.Update(1.0f, 1.0f);
  EXPECT_EQ(a, glm::vec2(4.0f, 0.0f));
  EXPECT_EQ(b, glm::vec3(3.0f));
  EXPECT_EQ(c, glm::vec4(2.0f, 4.0f, 6.0f, 8.0f));
}

TEST(TweenEngine, StartValueIsReadWhenTheDelayEndsAndExcessTimeCarriesOver) {
  TweenEngine engine;
  Prop p;
  int starts = 0;
  TweenProp(engine, p, 10.0f, 1.0f, {.delay = 0.5f}).OnStart([&] { ++starts; });
  engine.Update(0.3f, 0.3f);
  EXPECT_EQ(p.gets, 0);
  EXPECT_EQ(p.sets, 0);
  p.value = 4.0f;  // changed while the tween waits
  // 0.3 + 0.45 s is 0.25 s past the delay of 0.5 s. A quarter of the way from 4 to 10 is 5.5; a
  // start value read at creation would give 2.5.
  engine.Update(0.45f, 0.45f);  // 0.25 s past the delay
  EXPECT_EQ(p.gets, 1);
  EXPECT_EQ(starts, 1);
  EXPECT_NEAR(p.value, 4.0f + 6.0f * 0.25f, 1e-5f);
}

TEST(TweenEngine, RelativeEndIsAddedToTheStartValueOfTheMomentItStarts) {
  TweenEngine engine;
  Prop p{.value = 3.0f};
  TweenProp(engine, p, 2.0f, 1.0f, {.delay = 0.5f}).SetRelative();
  engine.Update(0.25f, 0.25f);
  p.value = 10.0f;
  // The total of 1.5 s covers the delay and the whole duration. The end is 10 + 2, not 3 + 2,
  // because the start value is read after the delay.
  engine.Update(1.25f, 1.25f);
  EXPECT_EQ(p.value, 12.0f);
}

TEST(TweenEngine, LoopsRestartOrGoBackAndForth) {
  struct Step {
    float dt;
    float value;
    bool active;
  };
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<Step> steps;
  };
  // A cycle lasts 1 s and runs from 0 to 1, and a step lists the value after its dt. In Yoyo3 the
  // total of 1.25 s is a quarter into the way back, so 0.75; 2.25 s is a quarter into the third
  // cycle, going forward, so 0.25; at 3 s it ends at 1. The 1000 s jumps cover a whole, even
  // number of cycles, so the value must not change.
  const Case cases[] = {
      {"Restart2", 2, LoopType::Restart, {{0.5f, 0.5f, true}, {0.75f, 0.25f, true}, {0.75f, 1.0f, false}}},
      {"Yoyo2EndsAtStart", 2, LoopType::Yoyo, {{0.5f, 0.5f, true}, {0.75f, 0.75f, true}, {0.75f, 0.0f, false}}},
      {"Yoyo3EndsAtEnd", 3, LoopType::Yoyo, {{1.25f, 0.75f, true}, {1.0f, 0.25f, true}, {0.75f, 1.0f, false}}},
      {"EndlessYoyo", -1, LoopType::Yoyo, {{0.5f, 0.5f, true}, {1.25f, 0.25f, true}, {0.5f, 0.25f, true},
                                           {1000.0f, 0.25f, true}}},
      {"EndlessRestart", -1, LoopType::Restart, {{0.75f, 0.75f, true}, {0.5f, 0.25f, true},
                                                 {1000.0f, 0.25f, true}}},
      {"ZeroLoopsPlaysOnce", 0, LoopType::Restart, {{0.5f, 0.5f, true}, {0.5f, 1.0f, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenEngine engine;
    Prop p;
    int completions = 0;
    Tween t = TweenProp(engine, p, 1.0f, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    for (const Step& s : c.steps) {
      engine.Update(s.dt, s.dt);
      EXPECT_NEAR(p.value, s.value, 1e-4f);
      EXPECT_EQ(t.IsActive(), s.active);
    }
    // The endless cases are still active here and must not have reported completion.
    EXPECT_EQ(completions, t.IsActive() ? 0 : 1);
  }
}

TEST(TweenEngine, EndlessBackAndForthKeepsItsRangeAfterAnHourOfFrames) {
  TweenEngine engine;
  Prop p;
  TweenProp(engine, p, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
  for (int frame = 0; frame < 3600 * 60; ++frame) engine.Update(1.0f / 60.0f, 1.0f / 60.0f);
  float low = 1.0f;
  float high = 0.0f;
  // One more second is a full way there and back at 0.5 s per cycle. The value moves 1/30 per
  // frame, so some frame must come within 0.05 of each end.
  for (int frame = 0; frame < 60; ++frame) {
    engine.Update(1.0f / 60.0f, 1.0f / 60.0f);
    low = std::min(low, p.value);
    high = std::max(high, p.value);
  }
  EXPECT_LT(low, 0.05f);
  EXPECT_GT(high, 0.95f);
}

TEST(TweenEngine, EachTweenRunsOnScaledOrUnscaledTime) {
  TweenEngine engine;
  Prop scaled;
  Prop unscaled;
  TweenProp(engine, scaled, 1.0f, 1.0f);
  // SetUpdate(true) puts this tween on the second argument of Update, so it moves while game time
  // stands still.
  TweenProp(engine, unscaled, 1.0f, 1.0f).SetUpdate(true);
  engine.Update(0.0f, 0.5f);  // time scale 0: game time stands still
  EXPECT_EQ(scaled.value, 0.0f);
  EXPECT_EQ(unscaled.value, 0.5f);
  engine.Update(0.15f, 1.0f);
  EXPECT_NEAR(scaled.value, 0.15f, 1e-6f);
  EXPECT_EQ(unscaled.value, 1.0f);
}

TEST(TweenEngine, BadDurationsAndStepsCountAsZero) {
  TweenEngine engine;
  Prop zero;
  Prop negative;
  Prop nan;
  TweenProp(engine, zero, 5.0f, 0.0f);
  TweenProp(engine, negative, 5.0f, -1.0f, {.delay = -3.0f});
  TweenProp(engine, nan, 5.0f, std::nanf(""));
  Prop slow;
  TweenProp(engine, slow, 1.0f, 1.0f);
  // The negative and the NaN step both count as zero: slow does not move, yet the three tweens
  // without a usable duration still finish.
  engine.Update(-1.0f, std::nanf(""));
  EXPECT_EQ(slow.value, 0.0f);
  EXPECT_EQ(zero.value, 5.0f);  // a zero-length tween ends on its first update
  EXPECT_EQ(negative.value, 5.0f);
  EXPECT_EQ(nan.value, 5.0f);
  EXPECT_EQ(engine.ActiveCount(), 1u);
}

TEST(TweenEngine, KillStopsWhereItStandsAndKillWithCompleteJumpsToTheEnd) {
  TweenEngine engine;
  Prop a;
  Prop b;
  std::vector<std::string> events;
  Tween ta = TweenProp(engine, a, 1.0f, 1.0f)
                 .OnComplete([&] { events.push_back("a complete"); })
                 .OnKill([&] { events.push_back("a kill"); });
  Tween tb = TweenProp(engine, b, 1.0f, 1.0f)
                 .OnUpdate([&] { events.push_back("b update " + std::to_string(b.value)); })
                 .OnComplete([&] { events.push_back("b complete"); })
                 .OnKill([&] { events.push_back("b kill"); });
  engine.Update(0.25f, 0.25f);
  // Drops the update event of the step above, leaving just what the kills cause.
  events.clear();
  ta.Kill();
  tb.Kill(true);
  EXPECT_EQ(a.value, 0.25f);
  EXPECT_EQ(b.value, 1.0f);
  // Completing on a kill runs the callbacks in the order update, complete, kill; a plain kill runs
  // the last alone.
  EXPECT_EQ(events, (std::vector<std::string>{"a kill", "b update 1.000000", "b complete", "b kill"}));
  ta.Kill(true);  // inert now: nothing more happens
  tb.Complete();
  EXPECT_EQ(events.size(), 4u);
}

TEST(TweenEngine, CompletingAnEndlessLoopEndsTheCycleItIsIn) {
  struct Case {
    float elapsed;
    LoopType type;
    float expected;
  };
  // An endless tween has no final value, so Complete uses the end of the current cycle. At 1.5 s a
  // Yoyo is on its way back and lands on 0, while a Restart is going forward again and lands on 1.
  const Case cases[] = {{0.5f, LoopType::Yoyo, 1.0f}, {1.5f, LoopType::Yoyo, 0.0f}, {1.5f, LoopType::Restart, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    TweenEngine engine;
    Prop p;
    int completions = 0;
    Tween t = TweenProp(engine, p, 1.0f, 1.0f).SetLoops(-1, c.type).OnComplete([&] { ++completions; });
    engine.Update(c.elapsed, c.elapsed);
    t.Complete();
    EXPECT_EQ(p.value, c.expected);
    EXPECT_EQ(completions, 1);
  }
}

TEST(TweenEngine, CompletingBeforeTheStartReadsTheStartValueFirst) {
  TweenEngine engine;
  Prop p{.value = 2.0f};
  Tween t = TweenProp(engine, p, 3.0f, 1.0f, {.delay = 5.0f, .loops = 2, .loopType = LoopType::Yoyo});
  t.Complete();
  // Complete skips the 5 s delay but still has to read the start value, since the end of a Yoyo
  // depends on it.
  EXPECT_EQ(p.gets, 1);
  EXPECT_EQ(p.value, 2.0f);  // two back-and-forth cycles end where they began
}

TEST(TweenEngine, KillAndQueryByTarget) {
  TweenEngine engine;
  // Just the addresses of these ints matter, as identities to group tweens by.
  int image = 0;
  int label = 0;
  Prop a;
  Prop b;
  Prop c;
  Prop untargeted;
  Tween ta = TweenProp(engine, a, 1.0f, 1.0f).SetTarget(&image);
  Tween tb = TweenProp(engine, b, 1.0f, 1.0f, {.paused = true, .target = &image});
  Tween tc = TweenProp(engine, c, 1.0f, 1.0f, {.target = &label});
  TweenProp(engine, untargeted, 1.0f, 1.0f);
  EXPECT_EQ(ta.Target(), &image);
  EXPECT_TRUE(engine.IsTweening(&image));
  // With true, paused tweens do not count; ta is still playing, so the answer is yes until it is
  // paused too.
  EXPECT_TRUE(engine.IsTweening(&image, true));
  ta.Pause();
  EXPECT_TRUE(engine.IsTweening(&image));
  EXPECT_FALSE(engine.IsTweening(&image, true));  // both paused
  // Null matches nothing, not even the tween that was made without a target.
  EXPECT_EQ(engine.Kill(nullptr), 0);
  // Paused tweens are completed as well, so b jumps to 1 without ever having played.
  EXPECT_EQ(engine.Kill(&image, true), 2);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_FALSE(tb.IsActive());
  EXPECT_FALSE(engine.IsTweening(&image));
  EXPECT_TRUE(engine.IsTweening(&label));
  EXPECT_TRUE(tc.IsActive());
  EXPECT_EQ(engine.ActiveCount(), 2u);
  EXPECT_EQ(engine.Kill(&image), 0);
}

TEST(TweenEngine, HandleOfADeadTweenNeverControlsTheTweenThatReusesItsSlot) {
  TweenEngine engine;
  Prop a;
  Prop b;
  Tween old = TweenProp(engine, a, 1.0f, 1.0f);
  old.Kill();
  engine.Update(0.1f, 0.1f);  // reclaims the slot
  const size_t capacity = engine.Capacity();
  Tween fresh = TweenProp(engine, b, 1.0f, 1.0f);
  EXPECT_EQ(engine.Capacity(), capacity);  // the slot was reused
  EXPECT_FALSE(old == fresh);
  // None of this may reach the new tween in the same slot: the delay would keep b from its end
  // below, and the callback would fail the test when it completes.
  old.Pause().SetLoops(5).SetDelay(3.0f).OnComplete([] { FAIL(); });
  old.Kill();
  EXPECT_EQ(old.State(), TweenState::Killed);
  EXPECT_EQ(old.Target(), nullptr);
  EXPECT_TRUE(fresh.IsPlaying());
  engine.Update(1.0f, 1.0f);
  EXPECT_EQ(b.value, 1.0f);
  // A handle that was never given a tween is as inert as a dead one.
  EXPECT_FALSE(Tween().IsActive());
  Tween().Kill();
}

TEST(TweenEngine, TweenWalksEveryState) {
  TweenEngine engine;
  Prop p;
  std::vector<TweenState> seen;
  // Declared before the tween so that the callbacks can capture it; they first run in Update,
  // after the assignment.
  Tween t;
  t = TweenProp(engine, p, 1.0f, 1.0f, {.delay = 0.5f})
          .OnUpdate([&] { seen.push_back(t.State()); })
          .OnComplete([&] { seen.push_back(t.State()); })
          .OnKill([&] { seen.push_back(t.State()); });
  EXPECT_EQ(t.State(), TweenState::Delayed);
  EXPECT_TRUE(t.IsPlaying());
  t.Pause();
  EXPECT_EQ(t.State(), TweenState::Paused);
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_TRUE(t.IsActive());
  engine.Update(10.0f, 10.0f);  // paused: the delay does not run
  t.Play();
  EXPECT_EQ(t.State(), TweenState::Delayed);
  // 0.75 s is 0.25 s past the delay, which had not shrunk during the pause.
  engine.Update(0.75f, 0.75f);
  EXPECT_EQ(t.State(), TweenState::Playing);
  EXPECT_EQ(p.value, 0.25f);
  t.Pause();
  engine.Update(0.5f, 0.5f);
  EXPECT_EQ(p.value, 0.25f);
  t.Play();
  EXPECT_EQ(t.State(), TweenState::Playing);
  engine.Update(0.75f, 0.75f);
  // The first entry is from the update at 0.25. On the last step the state is already Completed
  // when OnUpdate runs, and it turns Killed before OnKill.
  EXPECT_EQ(seen, (std::vector<TweenState>{TweenState::Playing, TweenState::Completed, TweenState::Completed,
                                            TweenState::Killed}));
  EXPECT_EQ(t.State(), TweenState::Killed);
  EXPECT_FALSE(t.IsActive());
  EXPECT_STREQ(TweenStateName(TweenState::Completed), "Completed");
}

TEST(TweenEngine, DefaultEaseAppliesToTweensCreatedWithoutOne) {
  TweenEngine engine;
  EXPECT_EQ(engine.DefaultEase(), Ease::InOutQuad);
  float a = 0.0f;
  float b = 0.0f;
  engine.To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
  // Changed before the first Update, yet the tween made above keeps InOutQuad: the default is
  // taken at creation.
  engine.SetDefaultEase(Ease::OutQuart);
  TweenFloat(engine, [&] { return b; }, [&](float v) { b = v; }, 1, 1.0f);
  engine.Update(0.25f, 0.25f);
  EXPECT_NEAR(a, EaseValue(Ease::InOutQuad, 0.25f), 1e-6f);
  EXPECT_NEAR(b, EaseValue(Ease::OutQuart, 0.25f), 1e-6f);
}

TEST(TweenEngine, UpdateFromInsideACallbackIsRefused) {
  TweenEngine engine;
  LogCapture cap;
  Prop p;
  TweenProp(engine, p, 1.0f, 1.0f).OnUpdate([&] { engine.Update(0.5f, 0.5f); });
  engine.Update(0.25f, 0.25f);
  // The inner call adds no time, otherwise the value would be 0.75; it just logs one error.
  EXPECT_EQ(p.value, 0.25f);
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("inside a tween callback"), std::string::npos);
}

TEST(TweenEngine, CallbackMayReplaceItselfWhileRunning) {
  TweenEngine engine;
  Prop p;
  std::vector<int> calls;
  Tween t;
  // The 100 characters do not fit inside the string object, so they live on the heap. If the
  // callback were destroyed while running, reading big would touch freed memory.
  t = TweenProp(engine, p, 1.0f, 1.0f).OnUpdate([&, big = std::string(100, 'x')] {
    calls.push_back(1);
    t.OnUpdate([&] { calls.push_back(2); });  // destroys nothing that is still running
    EXPECT_EQ(big.size(), 100u);
  });
  engine.Update(0.25f, 0.25f);
  engine.Update(0.25f, 0.25f);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(TweenEngine, SteadyStateReusesThePool) {
  TweenEngine engine;
  std::vector<float> values(300, 0.0f);
  for (int round = 0; round < 3; ++round) {
    // The lambdas refer to elements of values, which must not be resized while tweens run.
    for (float& v : values) engine.To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.5f);
    engine.Update(0.5f, 0.5f);
    // A step of no length that lets the engine reclaim the slots of the tweens that just finished.
    engine.Update(0.0f, 0.0f);
    // The first round fills the pool; from then on the capacity must stay at 300.
    if (round == 0) continue;
    EXPECT_EQ(engine.Capacity(), values.size());
  }
  EXPECT_EQ(engine.ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
