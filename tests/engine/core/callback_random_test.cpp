#include <gtest/gtest.h>

#include <set>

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
