#include "engine/services/event_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/event_log_services.h"
#include "engine/services/temp_dir.h"

namespace {

using engine::EventLog;

std::string Event(int i) { return "{\"n\":" + std::to_string(i) + "}"; }

std::vector<int> Numbers(const EventLog::Contents& c) {
  std::vector<int> out;
  for (const auto& e : c.events) out.push_back(nlohmann::json::parse(e)["n"]);
  return out;
}

TEST(EventLogTest, EventsReachTheFileInBatchesOfEightOrAtFlush) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "data" / "events.jsonl";  // the folder is created on the first append
  EventLog log(file);
  for (int i = 1; i < static_cast<int>(EventLog::kBatchSize); ++i) log.Append(Event(i));
  EXPECT_TRUE(std::filesystem::exists(file)) << "opened by the first append, before play needs it";
  EXPECT_TRUE(EventLog::Read(file).events.empty()) << "nothing written before a batch is full";
  EXPECT_EQ(log.PendingCount(), 7u);
  log.Append(Event(8));
  EXPECT_EQ(log.PendingCount(), 0u);
  EXPECT_EQ(Numbers(EventLog::Read(file)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  log.Append(Event(9));
  EXPECT_TRUE(log.Flush());
  EXPECT_EQ(EventLog::Read(file).events.size(), 9u);
}

// A child process appends, flushes a batch and dies without running any destructor: what was
// flushed is there, what was pending is lost, and the file reads cleanly.
TEST(EventLogTest, FlushedEventsSurviveACrash) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "events.jsonl";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto* log = new EventLog(file);
    for (int i = 1; i <= 11; ++i) log->Append(Event(i));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  const auto contents = EventLog::Read(file);
  EXPECT_EQ(Numbers(contents), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(contents.tornLastLine);
}

// A sync the test holds shut until Open(). It records the file's size when each sync began, so
// the test can tell which writes a finished sync covers.
struct HeldSync {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool gaveUp = false;  // nobody opened it: the caller waited for the disk where it must not
  int entered = 0, finished = 0;
  off_t coveredBytes = -1;  // the file's size when the last finished sync began
  std::thread::id thread;

  int Sync(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    std::unique_lock lock(mutex);
    ++entered;
    thread = std::this_thread::get_id();
    changed.notify_all();
    // Bounded only so that a log that waits for its sync fails the test instead of hanging it.
    if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return open; })) gaveUp = true;
    coveredBytes = st.st_size;
    ++finished;
    return 0;
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  void WaitEntered(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered >= n; });
  }
};

// The batch that fills in play is written at once (a kill keeps it) but its sync runs elsewhere,
// so the game thread never waits for the disk; an explicit Flush waits until all is synced.
TEST(EventLogTest, AFullBatchDoesNotWaitForTheDiskButFlushDoes) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "events.jsonl";
  HeldSync held;
  EventLog log(file);
  log.SyncWith([&held](int fd) { return held.Sync(fd); });
  for (int i = 1; i <= static_cast<int>(EventLog::kBatchSize); ++i) log.Append(Event(i));
  held.WaitEntered(1);
  {
    std::lock_guard lock(held.mutex);
    EXPECT_EQ(held.finished, 0) << "Append returned while the sync was held";
    EXPECT_NE(held.thread, std::this_thread::get_id());
  }
  EXPECT_EQ(Numbers(EventLog::Read(file)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "written before the sync";

  log.Append(Event(9));
  std::thread opener([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets a Flush that does not wait return first
    held.Open();
  });
  EXPECT_TRUE(log.Flush());
  {
    std::lock_guard lock(held.mutex);
    EXPECT_TRUE(held.open) << "Flush returned before the sync was let through";
    EXPECT_EQ(held.coveredBytes, static_cast<off_t>(std::filesystem::file_size(file)))
        << "Flush returned after a sync that covers every event written";
    EXPECT_FALSE(held.gaveUp);
  }
  opener.join();
}

// A sync that fails leaves the events written; the next flush says so, naming the file.
TEST(EventLogTest, AFailedSyncIsReportedWithTheFile) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "events.jsonl";
  engine::LogCapture cap;
  EventLog log(file);
  log.SyncWith([](int) {
    errno = EIO;
    return -1;
  });
  log.Append(Event(1));
  EXPECT_TRUE(log.Flush()) << "the event is written";
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find(file.string() + ": the event log may not be on the disk yet"), std::string::npos)
      << cap.Errors()[0];
  EXPECT_EQ(Numbers(EventLog::Read(file)), (std::vector<int>{1}));
}

TEST(EventLogTest, ATornLastLineIsSkippedOnReadAndCutBeforeTheNextAppend) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "events.jsonl";
  testutil::WriteBytes(file, Event(1) + "\n" + Event(2) + "\n{\"n\":3,\"service\":\"soc");
  {
    engine::LogCapture cap;
    const auto torn = EventLog::Read(file);
    EXPECT_EQ(Numbers(torn), (std::vector<int>{1, 2}));
    EXPECT_TRUE(torn.tornLastLine);
    EXPECT_EQ(torn.skippedLines, 1u);
    EXPECT_TRUE(cap.Errors().empty()) << "a torn tail is the expected trace of a crash";
  }
  {
    EventLog log(file);
    log.Append(Event(4));
    ASSERT_TRUE(log.Flush());
  }
  const auto repaired = EventLog::Read(file);
  EXPECT_EQ(Numbers(repaired), (std::vector<int>{1, 2, 4}));
  EXPECT_FALSE(repaired.tornLastLine);
  EXPECT_EQ(repaired.skippedLines, 0u);
}

TEST(EventLogTest, ADamagedLineInsideIsSkippedWithTheFileAndLine) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "events.jsonl";
  testutil::WriteBytes(file, Event(1) + "\n\x01garbage\n[1,2]\n" + Event(2) + "\n");
  engine::LogCapture cap;
  const auto contents = EventLog::Read(file);
  EXPECT_EQ(Numbers(contents), (std::vector<int>{1, 2}));
  EXPECT_EQ(contents.skippedLines, 2u);
  ASSERT_EQ(cap.Errors().size(), 2u);
  EXPECT_NE(cap.Errors()[0].find(file.string() + ": line 2"), std::string::npos) << cap.Errors()[0];
  EXPECT_NE(cap.Errors()[1].find("line 3"), std::string::npos) << cap.Errors()[1];
}

TEST(EventLogTest, AnUnwritableLogKeepsItsEventsAndSaysWhere) {
  testutil::TempDir dir;
  testutil::WriteBytes(dir.Path() / "not_a_folder", "x");
  const auto file = dir.Path() / "not_a_folder" / "events.jsonl";
  engine::LogCapture cap;
  {
    EventLog log(file);
    log.Append(Event(1));
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(log.PendingCount(), 1u);
    ASSERT_FALSE(cap.Errors().empty());
    EXPECT_NE(cap.Errors()[0].find(file.string()), std::string::npos);
  }
  EXPECT_TRUE(EventLog::Read(file).events.empty());
}

// Past either limit a flush drops the oldest events, so the file stays within both, keeps the
// newest in order and counts every dropped event; a file already past them (an older version
// wrote without limits) is cut at its first flush.
TEST(EventLogTest, TheFileStaysWithinItsLimitsDroppingTheOldestAndCountingThem) {
  struct Case {
    const char* name;
    EventLog::Limits limits;
    size_t padding;  // bytes added to each event
  };
  const Case cases[] = {{"by count", {40, 1u << 20}, 0}, {"by bytes", {100000, 10000}, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempDir dir;
    const auto file = dir.Path() / "events.jsonl";
    std::string old;
    for (int i = 1; i <= 200; ++i) old += Event(i) + "\n";
    testutil::WriteBytes(file, old);
    const std::string pad(c.padding, 'p');
    EventLog log(file, c.limits);
    for (int i = 201; i <= 1000; ++i) {
      log.Append("{\"n\":" + std::to_string(i) + ",\"pad\":\"" + pad + "\"}");
      if (i % EventLog::kBatchSize != 0) continue;
      ASSERT_LE(std::filesystem::file_size(file), c.limits.maxBytes) << "after event " << i;
      ASSERT_LE(EventLog::Read(file).events.size(), c.limits.maxEvents) << "after event " << i;
    }
    const auto contents = EventLog::Read(file);
    const std::vector<int> kept = Numbers(contents);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), 1000);
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i], kept[i - 1] + 1) << "the newest, in order";
    EXPECT_EQ(contents.dropped + kept.size(), 1000u) << "every event is kept or counted";
    EXPECT_EQ(contents.skippedLines, 0u);
  }
}

// The embedded backends: one log for both services, one record per call, flushed when they go.
TEST(EventLogTest, TheEmbeddedServicesRecordEveryCallWithItsParameters) {
  testutil::TempDir dir;
  auto services = std::make_unique<engine::EventLogServices>(dir.Path());
  engine::SocialService& social = services->social;
  bool completed = false;
  social.Init([&completed] { completed = true; }, nullptr);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(social.IsInitialized());
  social.ActivateApp();
  social.LogAppEvent("PassLevel", 12.5f, engine::EventParams().SetString("Level", "3"));
  social.LogAppEvent("RetryLevel", 2.0f, engine::EventParams().SetInt("Level", 3).SetInt("RetryCount", 2));
  services->analytics.LevelStarted(3);
  services->analytics.LevelCompleted(3, engine::EventParams().SetDouble("Duration", 12.5));
  services->analytics.Custom("RemoteConfigTestName", 3, engine::EventParams().SetString("TestName", "B"));
  EXPECT_TRUE(EventLog::Read(engine::EventLogFilePath(dir.Path())).events.empty()) << "fewer than a batch";
  services.reset();

  const auto contents = EventLog::Read(engine::EventLogFilePath(dir.Path()));
  ASSERT_EQ(contents.events.size(), 7u);
  // Byte for byte, as tools read them: the members in this order, the stamp last.
  const char* const bytes[] = {
      R"({"service":"social","call":"Init")",
      R"({"service":"social","call":"ActivateApp")",
      R"({"service":"social","call":"LogAppEvent","name":"PassLevel","value":12.5,"params":{"Level":"3"})",
      R"({"service":"social","call":"LogAppEvent","name":"RetryLevel","value":2.0,"params":{"Level":3,"RetryCount":2})",
      R"({"service":"analytics","call":"LevelStarted","level":3,"params":null)",
      R"({"service":"analytics","call":"LevelCompleted","level":3,"params":{"Duration":12.5})",
      R"({"service":"analytics","call":"Custom","type":"RemoteConfigTestName","level":3,"params":{"TestName":"B"})",
  };
  for (size_t i = 0; i < std::size(bytes); ++i) {
    const std::string& line = contents.events[i];
    EXPECT_EQ(line.substr(0, line.rfind(",\"ts\":")), bytes[i]);
    EXPECT_EQ(line.back(), '}');
  }
  std::vector<nlohmann::json> e;
  for (const auto& line : contents.events) {
    auto j = nlohmann::json::parse(line);
    EXPECT_TRUE(j["ts"].is_number_integer()) << line;
    j.erase("ts");
    e.push_back(j);
  }
  EXPECT_EQ(e[0], nlohmann::json::parse(R"({"service":"social","call":"Init"})"));
  EXPECT_EQ(e[1], nlohmann::json::parse(R"({"service":"social","call":"ActivateApp"})"));
  EXPECT_EQ(e[2],
            nlohmann::json::parse(
                R"({"service":"social","call":"LogAppEvent","name":"PassLevel","value":12.5,"params":{"Level":"3"}})"));
  EXPECT_EQ(e[3]["params"], nlohmann::json::parse(R"({"Level":3,"RetryCount":2})"));
  EXPECT_EQ(e[4], nlohmann::json::parse(R"({"service":"analytics","call":"LevelStarted","level":3,"params":null})"));
  EXPECT_EQ(e[5], nlohmann::json::parse(
                      R"({"service":"analytics","call":"LevelCompleted","level":3,"params":{"Duration":12.5}})"));
  EXPECT_EQ(
      e[6],
      nlohmann::json::parse(
          R"({"service":"analytics","call":"Custom","type":"RemoteConfigTestName","level":3,"params":{"TestName":"B"}})"));
}

}  // namespace
