/*
 * These tests pin down the event trace: the text of its JSON lines, how it fails to open, and what
 * the service layers write into it. The first test writes through real files and compares bytes,
 * so key order and number formatting count as part of the format. The last test captures the lines
 * in memory and compares parsed JSON, where key order does not matter. Both null services share
 * one sink there, so their lines arrive in call order.
 */
#include "test_world.h"
#include "engine/services/trace.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/services/analytics.h"
#include "engine/services/social.h"
#include "engine/services/temp_dir.h"

namespace {

TEST(TraceTest, LinesStartWithFrameTimeAndEventThenTheFieldsInOrder) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "trace.jsonl";
  {
    testutil::TestWorld world;
    engine::Trace& trace = world.Headless().Trace();  // stamped with the World's clock
    ASSERT_TRUE(trace.Open(file.string()));
    // Three steps of 0.25 s give the "frame":3 and "t":0.75 expected below. 0.25 is exact in
    // binary, so the sum has no rounding error to show up in the text.
    for (int i = 0; i < 3; ++i) world.Step(0.25f);
    // One field for each kind of value. 1 << 40 is 1099511627776, too large for 32 bits, and the
    // quotes in the name must come out escaped. The text "{oops" is not JSON and is written as
    // null, so the line as a whole still parses.
    trace.Event("probe", {{"none", nullptr},
                          {"flag", true},
                          {"count", 7},
                          {"big", uint64_t{1} << 40},
                          {"ratio", 0.25},
                          {"name", "Level\"7\""},
                          {"params", engine::TraceValue::FromJson(R"({"Level":"7"})")},
                          {"broken", engine::TraceValue::FromJson("{oops")}});
    trace.Close();
  }
  engine::Trace unclocked;
  ASSERT_TRUE(unclocked.Open(file.string() + ".2"));
  unclocked.Event("without_a_clock");
  unclocked.Close();
  // An event after Close must leave no mark: the comparison of the whole second file below would
  // show an extra line.
  unclocked.Event("not_written");

  const std::string text = testutil::ReadBytes(file);
  const auto newline = text.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_EQ(text.substr(0, newline),
            R"({"frame":3,"t":0.75,"ev":"probe","none":null,"flag":true,"count":7,"big":1099511627776,"ratio":0.25,)"
            R"("name":"Level\"7\"","params":{"Level":"7"},"broken":null})");
  EXPECT_EQ(text.substr(newline + 1), "") << "one line per event";
  EXPECT_EQ(testutil::ReadBytes(file.string() + ".2"), "{\"frame\":0,\"t\":0.0,\"ev\":\"without_a_clock\"}\n");
}

TEST(TraceTest, AFileThatCannotBeOpenedIsReportedAndNothingIsTraced) {
  engine::LogCapture cap;
  engine::Trace trace;
  EXPECT_FALSE(trace.Open("/nonexistent-folder/trace.jsonl"));
  EXPECT_FALSE(trace.IsOpen());
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("/nonexistent-folder/trace.jsonl"), std::string::npos);
}

TEST(TraceTest, EveryServiceCallIsTracedWhateverTheBackend) {
  engine::Trace sink;
  engine::TraceCapture trace(sink);
  engine::NullAnalyticsService analytics;
  engine::NullSocialService social;
  analytics.TraceTo(&sink);
  social.TraceTo(&sink);
  analytics.LevelFailed(4);
  analytics.LevelCompleted(4, engine::EventParams().SetDouble("Duration", 3.5));
  social.LogAppEvent("StartLevel", std::nullopt, engine::EventParams().SetString("Level", "4"));
  social.LogAppEvent("RetryLevel", 2.0f, engine::EventParams().SetInt("Level", 4).SetInt("RetryCount", 2));

  std::vector<nlohmann::json> lines;
  // The frame and time stamps are removed so that the comparison covers just what the services
  // pass on.
  for (const auto& l : trace.Lines()) {
    auto j = nlohmann::json::parse(l);
    j.erase("frame");
    j.erase("t");
    lines.push_back(j);
  }
  ASSERT_EQ(lines.size(), 4u);
  // A call made without parameters still writes the "params" key, as null, so readers of the trace
  // find the same keys on every analytics line.
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"ev":"analytics","call":"LevelFailed","level":4,"params":null})"));
  EXPECT_EQ(lines[1],
            nlohmann::json::parse(R"({"ev":"analytics","call":"LevelCompleted","level":4,"params":{"Duration":3.5}})"));
  EXPECT_EQ(lines[2],
            nlohmann::json::parse(R"({"ev":"social","name":"StartLevel","value":null,"params":{"Level":"4"}})"));
  EXPECT_EQ(lines[3], nlohmann::json::parse(
                          R"({"ev":"social","name":"RetryLevel","value":2.0,"params":{"Level":4,"RetryCount":2}})"));
  EXPECT_EQ(trace.LinesOf("social").size(), 2u);
}

}  // namespace
