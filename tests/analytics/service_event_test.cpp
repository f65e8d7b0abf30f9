// The analytics and social services send every call through one event kept from call to call:
// what a receiver sees must be exactly that call, never a rest of the one before.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/services/analytics.h"
#include "engine/services/social.h"

namespace {

using engine::AnalyticsCall;
using engine::EventParams;

TEST(ServiceEventTest, EachAnalyticsCallArrivesAsMadeWhateverCameBefore) {
  engine::RecordingAnalyticsService service;
  // The long name exceeds usual small-string storage, so reusing the event also has to replace
  // heap-held text correctly.
  const EventParams two = EventParams().SetString("Level", "a level name longer than a short string").SetInt("Tries", 3);
  const EventParams one = EventParams().SetDouble("Duration", 41.5);
  // Parameters present after none, none after present, fewer after more, a custom type and then none.
  service.LevelStarted(1);
  service.Custom("RemoteConfigTestName", 1, two);
  service.LevelCompleted(1, one);
  // Follows a call that carried a Duration: the recorded event must have no parameter set at all.
  service.LevelFailed(2);
  // Here the parameters are optional and passed by pointer, and the level stays 2 while the set
  // changes from none to two entries and then to one.
  service.LevelStarted(2, &two);
  service.LevelFailed(2, &one);

  struct Expected {
    AnalyticsCall call;
    std::string type;
    int level;
    // Empty means the call had no parameter set, which differs from a set without entries.
    std::optional<EventParams> params;
  };
  const Expected expected[] = {
      {AnalyticsCall::LevelStarted, "", 1, std::nullopt},    {AnalyticsCall::Custom, "RemoteConfigTestName", 1, two},
      {AnalyticsCall::LevelCompleted, "", 1, one},           {AnalyticsCall::LevelFailed, "", 2, std::nullopt},
      {AnalyticsCall::LevelStarted, "", 2, two},             {AnalyticsCall::LevelFailed, "", 2, one},
  };
  // Stops the test on a wrong count, since the loop would otherwise index past the recorded
  // events.
  ASSERT_EQ(service.events.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const engine::AnalyticsEvent& e = service.events[i];
    EXPECT_EQ(e.call, expected[i].call) << "call " << i;
    EXPECT_EQ(e.type, expected[i].type) << "call " << i;
    EXPECT_EQ(e.level, expected[i].level) << "call " << i;
    EXPECT_EQ(e.params, expected[i].params) << "call " << i;
  }
}

TEST(ServiceEventTest, EachAppEventArrivesAsLogged) {
  engine::RecordingSocialService service;
  // The three calls shrink the set from two entries to one to none, and "Level" changes from the
  // integer 4 to the text "4", so a leftover entry or type would show.
  const EventParams two = EventParams().SetInt("Level", 4).SetInt("RetryCount", 2);
  const EventParams one = EventParams().SetString("Level", "4");
  service.LogAppEvent("RemoteConfigTestName", 2.0f, two);
  service.LogAppEvent("PassLevel", std::nullopt, one);
  service.LogAppEvent("StartLevel", 1.5f, EventParams());

  ASSERT_EQ(service.events.size(), 3u);
  EXPECT_EQ(service.events[0].name, "RemoteConfigTestName");
  EXPECT_EQ(service.events[0].value, 2.0f);
  EXPECT_EQ(service.events[0].params, two);
  EXPECT_EQ(service.events[1].name, "PassLevel");
  // The call before had the value 2.0, which must not carry over when none is given.
  EXPECT_FALSE(service.events[1].value);
  EXPECT_EQ(service.events[1].params, one);
  EXPECT_EQ(service.events[2].name, "StartLevel");
  EXPECT_EQ(service.events[2].value, 1.5f);
  // Social events hold a plain set, so a call without parameters shows as an empty one.
  EXPECT_TRUE(service.events[2].params.Empty());
}

}  // namespace
