// A disk that refuses every save while the player plays on: the game says so once in the log and
// once on screen, keeps the coins in memory, and writes them at the saves after the disk recovers.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/services/prefs_format.h"
#include "engine/services/sim_file_system.h"
#include "engine/ui/label.h"
#include "game/game_manager.h"
#include "gameplay/game_rig.h"
#include "shared/registry.h"
#include "ui/save_notice.h"

namespace {

using gameplay::GameRig;

TEST(SceneSaveFailureTest, AFailingDiskIsSaidOnceAndTheCoinsReachItWhenItRecovers) {
  testutil::SimFileSystem disk;
  disk.FailWrites(true);
  GameRig rig({.disk = &disk});
  rig.WriteLevel(1, GameRig::FixtureWithWallet("PassLevel", "Carrier1", 60));
  rig.WriteLevelInfo(1);
  ASSERT_TRUE(rig.Launch());
  engine::GameObject* notice = rig.World().Find("SaveNotice");
  ASSERT_NE(notice, nullptr);
  engine::GameObject* box = notice->GetTransform().Find("Box") ? &notice->GetTransform().Find("Box")->Object() : nullptr;
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->ActiveSelf());

  ASSERT_TRUE(rig.Tap("StartButton"));
  ASSERT_TRUE(rig.JumpOnto("Carrier1"));
  int shown = 0, framesUp = 0;
  bool wasUp = false;
  const auto watch = [&] {
    // Each frame's saves are settled before the next frame: the frames the game reports them in
    // do not hang on how fast the writer thread runs.
    rig.Prefs().WaitForWriter();
    const bool up = box->ActiveSelf();
    shown += up && !wasUp;
    framesUp += up;
    wasUp = up;
  };
  // The first coin of the payout meets the failing disk.
  ASSERT_TRUE(rig.StepUntil(
      [&] {
        watch();
        return shown > 0;
      },
      1500));
  EXPECT_GT(rig.Manager().CoinCount, 0) << "the payout counts although nothing is saved";
  ASSERT_EQ(rig.Log().Errors().size(), 1u);
  EXPECT_NE(rig.Log().Errors()[0].find("Could not save preferences to /data/prefs.json"), std::string::npos);
  EXPECT_TRUE(rig.Events("saved").empty());
  EXPECT_TRUE(Registry::SaveFailing());
  EXPECT_EQ(box->GetTransform().Find("Text")->Object().GetComponent<engine::Label>()->Text,
            "Progress could not be saved. Retrying...");

  // The disk recovers while the coins keep coming; the saves after it go through.
  disk.FailWrites(false);
  const size_t mark = rig.TraceMark();
  ASSERT_TRUE(rig.StepUntil(
      [&] {
        watch();
        return rig.State() == GameState::LevelPassed && !wasUp;
      },
      1500));
  rig.StepUntil([&] { watch(); return false; }, 60);
  EXPECT_EQ(shown, 1) << "the notice is shown once";
  EXPECT_NEAR(framesUp, SaveNotice::kShowSeconds * 60, 2);
  EXPECT_EQ(rig.Log().Errors().size(), 1u) << "one line for the whole run of failed saves";
  EXPECT_TRUE(rig.Log().Contains("Preferences saved to /data/prefs.json again"));
  EXPECT_FALSE(Registry::SaveFailing());

  const int coins = rig.Manager().CoinCount;
  const auto saved = rig.Events("saved", mark);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.back().Num("coins"), coins);
  EXPECT_EQ(saved.back().Num("level"), 2);
  const auto onDisk = engine::DecodePrefsFile(disk.Contents("prefs.json"));
  ASSERT_TRUE(onDisk.ok) << onDisk.problem;
  EXPECT_EQ(std::get<int>(onDisk.values.at("CoinCountKey")), coins);
  EXPECT_EQ(std::get<int>(onDisk.values.at("CurrentLevelKey")), 2);
}

}  // namespace
