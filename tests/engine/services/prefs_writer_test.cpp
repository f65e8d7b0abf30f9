// The store's background writer: the game thread hands saves over and never waits for the disk;
// the file only moves forward; exit waits; a failing disk is reported once per run of failures.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/prefs_format.h"
#include "engine/services/prefs_store.h"
#include "engine/services/sim_file_system.h"
#include "engine/services/temp_dir.h"

namespace {

using engine::FinishedSave;
using engine::PrefsStore;

const std::filesystem::path kFile = "/data/prefs.json";

int CounterIn(const std::string& bytes) {
  const auto decoded = engine::DecodePrefsFile(bytes);
  if (!decoded.ok) return -1;
  const auto it = decoded.values.find("counter");
  return it == decoded.values.end() ? 0 : std::get<int>(it->second);
}

TEST(PrefsWriterTest, SavesHandedOverAreWrittenInOrderAndTheFileNeverGoesBack) {
  testutil::SimFileSystem disk;
  std::vector<int> written;
  disk.beforeWrite = [&written](const std::string& name, std::string_view bytes) {
    if (name == "prefs.json.tmp") written.push_back(CounterIn(std::string(bytes)));
    std::this_thread::sleep_for(std::chrono::microseconds(300));  // a slow disk: most saves are overtaken
  };
  PrefsStore store(kFile, disk);
  std::vector<uint64_t> handed;
  for (int counter = 1; counter <= 200; ++counter) {
    store.SetInt("counter", counter);
    handed.push_back(store.SaveInBackground());
  }
  store.WaitForWriter();
  std::vector<FinishedSave> finished;
  store.TakeFinished(finished);

  ASSERT_FALSE(written.empty());
  EXPECT_LT(written.size(), 200u) << "a slow disk should have let newer saves overtake older ones";
  for (size_t i = 1; i < written.size(); ++i) ASSERT_LT(written[i - 1], written[i]) << "the file went back";
  EXPECT_EQ(written.back(), 200);
  EXPECT_EQ(CounterIn(disk.Contents("prefs.json")), 200);
  ASSERT_EQ(finished.size(), written.size()) << "one outcome per write";
  for (size_t i = 0; i < finished.size(); ++i) {
    EXPECT_TRUE(finished[i].ok);
    if (i > 0) {
      EXPECT_LT(finished[i - 1].generation, finished[i].generation);
    }
  }
  EXPECT_EQ(finished.back().generation, handed.back());
}

TEST(PrefsWriterTest, PreparedKeysStayAbsentUntilSetAndThenSaveAsAnyOther) {
  testutil::SimFileSystem disk;
  {
    PrefsStore first(kFile, disk);
    first.SetInt("Stored", 5);
    ASSERT_TRUE(first.Save());
  }
  PrefsStore store(kFile, disk);
  const std::string_view keys[] = {"Stored", "CoinCountKey", "ExtendedLevelLastIndexKey", "CoinCountKey"};
  store.Prepare(keys);
  EXPECT_EQ(store.Values(), (engine::PrefsMap{{"Stored", 5}})) << "preparing adds no key";
  EXPECT_FALSE(store.HasKey("ExtendedLevelLastIndexKey"));
  EXPECT_FALSE(store.HasUnsavedChanges());
  const uint64_t stepsBefore = disk.Steps();
  store.SaveInBackground();
  store.WaitForWriter();
  EXPECT_EQ(disk.Steps(), stepsBefore) << "nothing changed, so nothing is written";

  // Set in turn, between saves: each key takes its slot once, and the file holds exactly the map.
  store.SetInt("ExtendedLevelLastIndexKey", 3);
  store.SaveInBackground();
  store.SetInt("CoinCountKey", 40);
  store.SetInt("CoinCountKey", 41);
  store.SetString("Name", "Ada");  // a key nobody prepared
  store.SaveInBackground();
  store.DeleteKey("Stored");
  store.SaveInBackground();
  store.WaitForWriter();
  const engine::PrefsMap expected = {{"CoinCountKey", 41}, {"ExtendedLevelLastIndexKey", 3}, {"Name", std::string("Ada")}};
  EXPECT_EQ(store.Values(), expected);
  EXPECT_EQ(disk.Contents("prefs.json"), engine::EncodePrefsFile(expected));
  std::vector<FinishedSave> finished;
  store.TakeFinished(finished);
  for (const FinishedSave& save : finished) EXPECT_TRUE(save.ok) << save.problem;
}

TEST(PrefsWriterTest, TheGameThreadNeverWaitsForTheDisk) {
  testutil::SimFileSystem disk;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  disk.beforeWrite = [released](const std::string&, std::string_view) { released.wait(); };
  PrefsStore store(kFile, disk);
  store.SetInt("counter", 1);
  const auto start = std::chrono::steady_clock::now();
  store.SaveInBackground();
  store.SetInt("counter", 2);
  store.SaveInBackground();
  std::vector<FinishedSave> finished;
  store.TakeFinished(finished);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "a save waited for the disk";
  EXPECT_TRUE(finished.empty()) << "nothing is acknowledged before it is on the disk";
  EXPECT_FALSE(store.HasUnsavedChanges());
  release.set_value();
  store.WaitForWriter();
  store.TakeFinished(finished);
  ASSERT_FALSE(finished.empty());
  EXPECT_TRUE(finished.back().ok);
  EXPECT_EQ(CounterIn(disk.Contents("prefs.json")), 2);
}

// The app's quit: what was handed over reaches the disk before the store goes, and Save() writes
// the rest after the writer has finished.
TEST(PrefsWriterTest, QuittingWaitsForTheWriter) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "prefs.json";
  {
    PrefsStore store(file);
    for (int counter = 1; counter <= 20; ++counter) {
      store.SetInt("counter", counter);
      store.SaveInBackground();
    }
  }
  EXPECT_EQ(PrefsStore(file).GetInt("counter"), 20);
  {
    PrefsStore store(file);
    store.SetInt("counter", 21);
    store.SaveInBackground();
    store.SetInt("counter", 22);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(PrefsStore(file).GetInt("counter"), 22);
}

// A disk that refuses every write: one error line for the whole run of failures, the contents
// stay unsaved and go to the disk at the first save after it recovers, which says so once.
TEST(PrefsWriterTest, AFailingDiskIsReportedOncePerRunOfFailuresAndEverySaveTriesAgain) {
  testutil::SimFileSystem disk;
  PrefsStore store(kFile, disk);
  std::vector<FinishedSave> finished;
  const auto saveAndSettle = [&](int counter) {
    store.SetInt("counter", counter);
    store.SaveInBackground();
    store.WaitForWriter();
    store.TakeFinished(finished);
  };
  engine::LogCapture cap;
  disk.FailWrites(true);
  for (int counter = 1; counter <= 30; ++counter) saveAndSettle(counter);
  EXPECT_FALSE(store.Save()) << "a Save() during the failures fails too, without another line";
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("Could not save preferences to /data/prefs.json: write failed: No space left on device"),
            std::string::npos)
      << cap.Errors()[0];
  EXPECT_TRUE(store.SaveFailing());
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_FALSE(disk.Exists("prefs.json"));

  disk.FailWrites(false);
  store.SaveInBackground();  // nothing changed since the last failure, yet it must be written
  store.WaitForWriter();
  store.TakeFinished(finished);
  EXPECT_FALSE(store.SaveFailing());
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(CounterIn(disk.Contents("prefs.json")), 30);
  EXPECT_TRUE(cap.Contains("Preferences saved to /data/prefs.json again, after 31 failed saves"));

  disk.FailWrites(true);
  saveAndSettle(31);
  saveAndSettle(32);
  EXPECT_EQ(cap.Errors().size(), 2u) << "a new run of failures is reported again, once";
}

}  // namespace
