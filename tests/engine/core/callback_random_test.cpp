#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace {

TEST(CallbackList, UnsubscribeAndSubscribeDuringACall) {
  engine::CallbackList<int> list;
  std::vector<std::string> seen;
  engine::SubscriptionId second = 0;
  list.Add([&](int v) {
    seen.push_back("first " + std::to_string(v));
    list.Remove(second);                                           // removed before its turn
    list.Add([&](int w) { seen.push_back("late " + std::to_string(w)); });  // from the next raise on
  });
  second = list.Add([&](int) { seen.push_back("second"); });
  EXPECT_TRUE(list.HasSubscribers());
  list.Invoke(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1"}));
  seen.clear();
  list.Invoke(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 2", "late 2"}));
  list.Clear();
  EXPECT_FALSE(list.HasSubscribers());
  list.Invoke(3);  // nothing to call
}

TEST(CallbackList, RemoveByOwner) {
  engine::CallbackList<> list;
  int a = 0, b = 0;
  list.Add([&] { ++a; }, &a);
  list.Add([&] { ++b; }, &b);
  list.RemoveOwner(&a);
  list();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

// Many subscribers leaving in every way, in and out of raises, against a plain model: each raise
// calls exactly the live ones in subscription order and the count agrees. Removing an id twice,
// an id of another list or with another owner changes nothing.
TEST(CallbackList, RemovalsAgreeWithAModel) {
  engine::CallbackList<> list;
  struct Sub {
    engine::SubscriptionId id;
    int owner;
    bool alive;
  };
  std::vector<Sub> model;
  std::vector<int> called;
  engine::SubscriptionId pendingRemoval = 0;  // removed by the next subscriber called
  int owners[8] = {};
  std::mt19937 rng(7);
  const auto pick = [&]() -> Sub& { return model[std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng)]; };
  const auto live = [&] {
    std::vector<int> out;
    for (const Sub& s : model)
      if (s.alive) out.push_back(static_cast<int>(s.id));
    return out;
  };
  for (int step = 0; step < 4000; ++step) {
    const int op = std::uniform_int_distribution<int>(0, 9)(rng);
    if (op < 4 || model.empty()) {
      const int owner = std::uniform_int_distribution<int>(0, 7)(rng);
      const auto next = static_cast<engine::SubscriptionId>(model.size() + 1);
      const engine::SubscriptionId id = list.Add(
          [&, next] {
            called.push_back(static_cast<int>(next));
            if (pendingRemoval != 0) list.Remove(std::exchange(pendingRemoval, 0));
          },
          &owners[owner]);
      ASSERT_EQ(id, next);
      model.push_back({id, owner, true});
    } else if (op < 6) {
      Sub& s = pick();  // alive or not: a second removal is a no-op
      list.Remove(s.id);
      s.alive = false;
    } else if (op < 7) {
      Sub& s = pick();
      const int other = (s.owner + 1) % 8;
      const size_t before = list.Count();
      list.Remove(s.id, &owners[other]);             // not its owner: stays
      list.Remove(s.id + 100000, &owners[s.owner]);  // no such id: nothing
      ASSERT_EQ(list.Count(), before) << "step " << step;
      list.Remove(s.id, &owners[s.owner]);
      s.alive = false;
    } else if (op < 8) {
      const int owner = std::uniform_int_distribution<int>(0, 7)(rng);
      list.RemoveOwner(&owners[owner]);
      for (Sub& s : model)
        if (s.owner == owner) s.alive = false;
    } else {
      // Sometimes the first subscriber called removes the last live one before its turn.
      std::vector<int> expect = live();
      if (expect.size() >= 2 && op == 9) {
        pendingRemoval = static_cast<engine::SubscriptionId>(expect.back());
        model[static_cast<size_t>(expect.back() - 1)].alive = false;
        expect.pop_back();
      }
      list.Invoke();
      ASSERT_EQ(called, expect) << "step " << step;
      called.clear();
    }
    ASSERT_EQ(list.Count(), live().size()) << "step " << step;
  }
}

TEST(Random, SeededDrawsRepeatAndStayInRange) {
  engine::Random::InitState(42);
  std::vector<float> first;
  for (int i = 0; i < 100; ++i) first.push_back(engine::Random::Value());
  engine::Random::InitState(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(first[static_cast<size_t>(i)], engine::Random::Value());

  std::set<int> ints;
  for (int i = 0; i < 2000; ++i) {
    const int v = engine::Random::Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    ints.insert(v);
    const float f = engine::Random::Range(-2.0f, 5.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 5.0f);
  }
  EXPECT_EQ(ints.size(), 4u);
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  EXPECT_EQ(engine::Random::Range(3.0f, 3.0f), 3.0f);
  EXPECT_EQ(engine::Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) >= std::numeric_limits<int>::min(), true);
}

TEST(Log, CaptureSeesBothLevels) {
  engine::LogCapture cap;
  engine::Log::Info("hello");
  engine::Log::Errorf("bad {}", 3);
  EXPECT_EQ(cap.Infos(), (std::vector<std::string>{"hello"}));
  EXPECT_EQ(cap.Errors(), (std::vector<std::string>{"bad 3"}));
}

}  // namespace
