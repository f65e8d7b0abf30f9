/*
 * Plays tweens as children of a sequence and checks where each value stands, and in what order
 * callbacks fire, after chosen time steps. The fixture owns the engine and a log of event names;
 * Move builds a linear child that writes to a float of the test, Mark builds a callback that adds
 * a name to the log, and Step passes one time step to the engine. Tests append, join or insert
 * children, step, then compare. The floats are captured by reference, so they have to outlive
 * every step that may still play the tween.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

class TweenSequenceTest : public ::testing::Test {
 protected:
  // A linear move of `v` to `end` over `duration` seconds, logging its completion as `name`.
  Tween Move(float& v, float end, float duration, const char* name = nullptr) {
    Tween t = engine.To([&v] { return v; }, [&v](float x) { v = x; }, end, duration, {.ease = Ease::Linear});
    if (name) t.OnComplete([this, name] { events.push_back(std::string(name) + " done"); });
    return t;
  }
  std::function<void()> Mark(const char* name) {
    return [this, name] { events.push_back(name); };
  }
  void Step(float dt) { engine.Update(dt, dt); }

  TweenEngine engine;
  std::vector<std::string> events;
};

TEST_F(TweenSequenceTest, AppendedMovesOfOnePropertyFollowOnFromEachOther) {
  float x = 0.0f;
  Tween first = Move(x, 1.0f, 1.0f);
  Tween second = Move(x, 3.0f, 1.0f);
  Sequence s = engine.CreateSequence().Append(first).Append(second).OnComplete(Mark("sequence done"));
  EXPECT_EQ(s.Duration(), 2.0f);
  Step(0.5f);
  EXPECT_EQ(x, 0.5f);
  // This step crosses the join at 1.0 s: the first move has to reach 1 before the second reads its
  // start value, which gives 1 + (3 - 1) * 0.5 = 2.
  Step(1.0f);
  EXPECT_EQ(x, 2.0f);  // the second move started from where the first ended
  EXPECT_TRUE(first.IsActive());  // children live as long as their sequence
  Step(0.5f);
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(events, std::vector<std::string>{"sequence done"});
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(first.IsActive());
  EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenSequenceTest, JoinAndInsertPlaceChildrenInParallel) {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  // On the timeline a runs from 0.5 to 1.5, b joins it at 0.5 and ends at 1.0, and c runs from
  // 0.25 to 0.75.
  engine.CreateSequence().AppendInterval(0.5f).Append(Move(a, 1.0f, 1.0f)).Join(Move(b, 1.0f, 0.5f))
      .Insert(0.25f, Move(c, 1.0f, 0.5f));
  Step(0.5f);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(c, 0.5f);
  Step(0.5f);
  EXPECT_EQ(a, 0.5f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, 1.0f);
}

TEST_F(TweenSequenceTest, CallbacksAndChildCompletionsFireInTimelineOrderEvenInOneLongStep) {
  float a = 0.0f;
  float b = 0.0f;
  // The order must be the same whether the 1.25 s timeline is cut into 0.1 s steps or passed in a
  // single one.
  for (float step : {0.1f, 5.0f}) {
    SCOPED_TRACE(step);
    events.clear();
    engine.CreateSequence()
        .AppendCallback(Mark("at 0"))
        .Append(Move(a, 1.0f, 0.5f, "a"))
        .AppendCallback(Mark("after a"))
        .AppendInterval(0.25f)
        .Append(Move(b, 1.0f, 0.5f, "b"))
        .InsertCallback(0.6f, Mark("at 0.6"))
        .OnComplete(Mark("sequence done"));
    for (int i = 0; i < 100 && (events.empty() || events.back() != "sequence done"); ++i) Step(step);
    EXPECT_EQ(events, (std::vector<std::string>{"at 0", "a done", "after a", "at 0.6", "b done",
                                                "sequence done"}));
  }
}

TEST_F(TweenSequenceTest, RestartLoopsRewindChildrenAndReplayCallbacks) {
  float x = 0.0f;
  int atZero = 0;
  Sequence s = engine.CreateSequence({.loops = 2})
                   .AppendCallback([&] { ++atZero; })
                   .Append(Move(x, 1.0f, 1.0f))
                   .Append(Move(x, 2.0f, 1.0f));
  Step(1.5f);
  EXPECT_EQ(x, 1.5f);
  // Goes from 1.5 to 2.5 s, over the 2 s cycle end, so the callback at zero fires a second time.
  Step(1.0f);
  EXPECT_EQ(x, 0.5f);  // second cycle started over from the first start value
  EXPECT_EQ(atZero, 2);
  Step(1.5f);
  EXPECT_EQ(x, 2.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
  float x = 0.0f;
  std::vector<float> middle;  // x seen by a callback in the middle of the timeline
  Sequence s = engine.CreateSequence({.loops = 2, .loopType = LoopType::Yoyo})
                   .Append(Move(x, 1.0f, 1.0f))
                   .AppendCallback([&] { middle.push_back(x); })
                   .Append(Move(x, 2.0f, 1.0f));
  Step(1.5f);
  EXPECT_EQ(x, 1.5f);
  Step(1.0f);
  EXPECT_EQ(x, 1.5f);  // 0.5 s into the backward cycle
  // The timeline position goes from 1.5 back to 0.5 and passes the callback at 1.0. The callback
  // has to see x at exactly 1 there, although no step stops at that point.
  Step(1.0f);
  EXPECT_EQ(x, 0.5f);
  Step(0.5f);
  EXPECT_EQ(x, 0.0f);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(middle, (std::vector<float>{1.0f, 1.0f}));  // forward, then backward
}

TEST_F(TweenSequenceTest, EndlessSequenceRunsUntilKilledAndTakesItsChildrenWithIt) {
  float x = 0.0f;
  int childKills = 0;
  Tween child = Move(x, 1.0f, 0.5f).OnKill([&] { ++childKills; }).SetTarget(&x);
  Sequence s = engine.CreateSequence({.loops = -1, .loopType = LoopType::Yoyo}).AppendInterval(0.5f).Append(child);
  for (int i = 0; i < 600; ++i) Step(0.1f);  // 60 s: 60 cycles, back at the start
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_TRUE(engine.IsTweening(&x, true));  // a child counts, and plays while its sequence does
  s.Pause();
  EXPECT_FALSE(engine.IsTweening(&x, true));
  s.Play();
  EXPECT_NEAR(x, 0.0f, 1e-3f);
  Step(0.25f);
  EXPECT_NEAR(x, 0.0f, 1e-3f);  // in the interval
  // Now 0.75 s into the forward cycle, 0.25 s of it in the move: 0.25 / 0.5 = 0.5.
  Step(0.5f);
  EXPECT_NEAR(x, 0.5f, 1e-3f);
  s.Kill();
  EXPECT_FALSE(child.IsActive());
  EXPECT_FALSE(engine.IsTweening(&x));
  EXPECT_EQ(childKills, 1);
  EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenSequenceTest, ChildKilledOnItsOwnIsSkippedAndTheRestCarriesOn) {
  float a = 0.0f;
  float b = 0.0f;
  Tween ta = Move(a, 1.0f, 1.0f);
  Sequence s = engine.CreateSequence().Append(ta).Join(Move(b, 1.0f, 1.0f));
  Step(0.5f);
  ta.Kill();
  Step(0.25f);  // reclaims the dead child's slot
  float c = 0.0f;
  const size_t capacity = engine.Capacity();
  Move(c, 1.0f, 10.0f);  // reuses it
  EXPECT_EQ(engine.Capacity(), capacity);
  // Reaches 1.0 s, where the sequence ends without the killed child: a stays where it was at the
  // kill.
  Step(0.25f);
  EXPECT_EQ(a, 0.5f);
  EXPECT_EQ(b, 1.0f);
  // This is 0.25 s of a 10 s move. Time added by the old sequence through the reused slot would
  // show up as a larger value.
  EXPECT_NEAR(c, 0.025f, 1e-6f);  // driven by its own clock only
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, CallbackThatKillsItsSequenceStopsTheRestOfTheStep) {
  float a = 0.0f;
  float b = 0.0f;
  Sequence s;
  // The callback uses s by reference, so s is declared first and has to hold this sequence by the
  // time the callback runs in the Step below.
  s = engine.CreateSequence().Append(Move(a, 1.0f, 0.5f)).AppendCallback([&] { s.Kill(); }).Append(Move(b, 1.0f, 0.5f));
  // One step covers the whole 1 s timeline, but the kill at 0.5 s ends it, so b is never moved.
  Step(5.0f);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenSequenceTest, CompleteRunsTheRestOfTheTimelineAtOnce) {
  float a = 0.0f;
  float b = 0.0f;
  Sequence s = engine.CreateSequence()
                   .Append(Move(a, 1.0f, 1.0f, "a"))
                   .AppendCallback(Mark("between"))
                   .Append(Move(b, 2.0f, 1.0f, "b"))
                   .OnComplete(Mark("sequence done"));
  Step(0.5f);
  s.Complete();
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 2.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"a done", "between", "b done", "sequence done"}));
}

TEST_F(TweenSequenceTest, DelayPauseAndZeroLengthTimelines) {
  float x = 0.0f;
  Sequence s = engine.CreateSequence({.delay = 1.0f}).Append(Move(x, 1.0f, 1.0f));
  EXPECT_EQ(s.State(), TweenState::Delayed);
  Step(1.25f);
  EXPECT_EQ(x, 0.25f);
  s.Pause();
  Step(1.0f);
  EXPECT_EQ(x, 0.25f);
  s.Play();
  Step(0.25f);
  EXPECT_EQ(x, 0.5f);

  Sequence empty = engine.CreateSequence().AppendCallback(Mark("only"));
  // A timeline of zero length still fires its callback and ends, even in a step of no time.
  Step(0.0f);
  EXPECT_EQ(events, std::vector<std::string>{"only"});
  EXPECT_FALSE(empty.IsActive());
}

TEST_F(TweenSequenceTest, RefusesChildrenItCannotPlay) {
  LogCapture cap;
  float x = 0.0f;
  Tween dead = Move(x, 1.0f, 1.0f);
  dead.Kill();
  Tween shared = Move(x, 1.0f, 1.0f);
  Tween endless = Move(x, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
  Sequence s1 = engine.CreateSequence().Append(dead).Append(shared);
  // shared already belongs to s1, so only the endless child is placed, and its length counts as
  // one 0.5 s loop.
  Sequence s2 = engine.CreateSequence().Append(shared).Append(endless);
  EXPECT_EQ(s1.Duration(), 1.0f);
  EXPECT_EQ(s2.Duration(), 0.5f);  // the endless child plays once
  // Has to stop the test on failure, as the next lines index the list.
  ASSERT_EQ(cap.Errors().size(), 3u);
  EXPECT_NE(cap.Errors()[0].find("not alive"), std::string::npos);
  EXPECT_NE(cap.Errors()[1].find("already in a sequence"), std::string::npos);
  EXPECT_NE(cap.Errors()[2].find("endlessly"), std::string::npos);
  Step(5.0f);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(engine.ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
