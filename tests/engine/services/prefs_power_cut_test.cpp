// Power cuts during saves, on the simulated disk: a kill cannot show a missing fsync, a power cut
// can. Each round loads the store from what the disk kept, saves a counter again and again (the
// file grows and shrinks across several sectors) until the power goes at a random step, then
// reboots the disk. Nothing acknowledged may be lost and the file must always read cleanly.
//
// Rounds alternate between Save() (acknowledged when it returns true) and the background writer
// (acknowledged when TakeFinished reports the write). PP_POWER_CUTS sets the number of power cuts
// (default 300; scripts/crash_campaign.sh runs 10,000).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>
#include <map>

#include "engine/core/log.h"
#include "engine/services/prefs_format.h"
#include "engine/services/prefs_store.h"
#include "engine/services/sim_file_system.h"

namespace {

using engine::PrefsStore;

int PowerCuts() {
  const char* env = std::getenv("PP_POWER_CUTS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 300;
}

struct Figures {
  int cuts = 0, acknowledged = 0, lost = 0, unreadable = 0, fellBack = 0, inFlightKept = 0;
};

// One value per save, and a filler whose size changes with it so that cuts land in every sector.
void Stage(PrefsStore& store, int counter) {
  store.SetInt("counter", counter);
  store.SetString("filler", std::string(300 + (counter * 977) % 3000, static_cast<char>('a' + counter % 26)));
}

// Saves until the power goes; returns the last acknowledged counter and the last one handed over.
std::pair<int, int> SaveUntilThePowerGoes(PrefsStore& store, int counter, bool background, int& acknowledged) {
  int acked = counter, handed = counter;
  if (!background) {
    for (;;) {
      Stage(store, ++counter);
      handed = counter;
      if (!store.Save()) return {acked, handed};
      acked = counter;
      ++acknowledged;
    }
  }
  std::map<uint64_t, int> counterOf;
  std::vector<engine::FinishedSave> finished;
  for (;;) {
    Stage(store, ++counter);
    handed = counter;
    counterOf[store.SaveInBackground()] = counter;
    store.TakeFinished(finished);
    for (const auto& f : finished) {
      if (!f.ok) return {acked, handed};
      acked = std::max(acked, counterOf[f.generation]);
      ++acknowledged;
    }
    // Let the writer finish some writes and be overtaken for others.
    if (counter % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

TEST(PrefsPowerCutTest, PowerCutsDuringSavesLoseNothingAcknowledgedAndLeaveTheFileReadable) {
  const int cuts = PowerCuts();
  testutil::SimFileSystem disk;
  const std::filesystem::path file = "/data/prefs.json";
  std::mt19937 rng(20240611);
  Figures f;
  int lastAck = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < cuts; ++round) {
    SCOPED_TRACE("power cut " + std::to_string(round));
    int handed = 0;
    {
      engine::LogCapture quiet;  // the failed save's error line is expected
      PrefsStore store(file, disk);
      const int counter = store.GetInt("counter", 0);
      // Up to about six saves' worth of steps before the cut.
      disk.CutPowerAfter(std::uniform_int_distribution<uint64_t>(1, 60)(rng));
      std::tie(lastAck, handed) = SaveUntilThePowerGoes(store, counter, round % 2 == 1, f.acknowledged);
    }
    disk.Reboot(rng);
    ++f.cuts;

    engine::LogCapture cap;
    PrefsStore reloaded(file, disk);
    const int onDisk = reloaded.GetInt("counter", 0);
    if (!engine::DecodePrefsFile(disk.Contents("prefs.json")).ok && disk.Exists("prefs.json")) ++f.unreadable;
    if (reloaded.Origin() == engine::PrefsOrigin::Backup || reloaded.Origin() == engine::PrefsOrigin::Reset) ++f.fellBack;
    if (onDisk < lastAck) ++f.lost;
    if (onDisk > lastAck) ++f.inFlightKept;
    ASSERT_GE(onDisk, lastAck) << "an acknowledged save was lost; origin " << static_cast<int>(reloaded.Origin())
                               << " file " << disk.Exists("prefs.json") << " bak " << disk.Exists("prefs.json.bak")
                               << " tmp " << disk.Exists("prefs.json.tmp") << " lnk " << disk.Exists("prefs.json.bak.lnk")
                               << " handed " << handed << "\n" << disk.Contents("prefs.json").substr(0, 80);
    ASSERT_LE(onDisk, handed) << "the disk holds a value never saved";
    ASSERT_TRUE(cap.Errors().empty()) << cap.Errors().front();
    if (lastAck > 0) {
      ASSERT_EQ(reloaded.Origin(), engine::PrefsOrigin::File);
    }
    lastAck = onDisk;  // what the next round starts from is on the disk for sure now
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(f.cuts, cuts);
  EXPECT_GT(f.acknowledged, cuts) << "too few saves finished between the cuts to test anything";
  std::cout << "[ figures  ] " << f.cuts << " simulated power cuts, " << f.acknowledged << " acknowledged saves, "
            << f.lost << " lost, " << f.unreadable << " unreadable files, " << f.fellBack << " loads from the backup, "
            << f.inFlightKept << " cuts that kept the save under way, " << seconds << " s\n";
}

}  // namespace
