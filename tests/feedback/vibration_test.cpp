/*
 * Checks what each haptic operation of VibrationManager leaves behind in three places: the
 * recording haptics backend, the captured log and the captured trace. One table pairs the
 * operations with their presets, and two tests walk it, one with vibration on and one with it off.
 * A third test follows the manager object itself through a scene load and its own destruction.
 * Launch has to come first in each test, since it builds the World and sets the world pointer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/trace.h"
#include "feedback/vibration_manager.h"
#include "game/game_flow_fixture.h"

namespace {

using engine::HapticPreset;
using VibrationTest = gameflow::GameFlowTest;

struct Moment {
  // Compared with the trace's "moment" field and used as the front half of the log line, so it has
  // to match the text the manager writes, not just label the row.
  const char* name;
  void (VibrationManager::*operation)();
  HapticPreset preset;
};

const Moment kMoments[] = {
    {"VibrateSteps", &VibrationManager::VibrateSteps, HapticPreset::LightImpact},
    {"VibrateConfetti", &VibrationManager::VibrateConfetti, HapticPreset::HeavyImpact},
    {"VibrateCollectCoin", &VibrationManager::VibrateCollectCoin, HapticPreset::HeavyImpact},
    {"VibrateThrow", &VibrationManager::VibrateThrow, HapticPreset::SoftImpact},
    {"VibrateStuck", &VibrationManager::VibrateStuck, HapticPreset::HeavyImpact},
    {"VibrateLevelPass", &VibrationManager::VibrateLevelPass, HapticPreset::Success},
    {"VibrateLevelFail", &VibrationManager::VibrateLevelFail, HapticPreset::Failure},
    {"HapticHeartProgress", &VibrationManager::HapticHeartProgress, HapticPreset::SoftImpact},
    {"HapticCollectHeart", &VibrationManager::HapticCollectHeart, HapticPreset::MediumImpact},
    {"HapticDestroyHeart", &VibrationManager::HapticDestroyHeart, HapticPreset::HeavyImpact},
    {"HapticSlap", &VibrationManager::HapticSlap, HapticPreset::RigidImpact},
};

TEST_F(VibrationTest, EachMomentPlaysItsPresetWhenVibrationIsOn) {
  Launch(dir.Path());
  Registry::SetVibrationEnabled(true);
  VibrationManager* vm = VibrationManager::Instance(*world);
  for (const bool debug : {false, true}) {
    vm->SetDebugEnabled(debug);
    for (const Moment& m : kMoments) {
      SCOPED_TRACE(std::string(m.name) + (debug ? " (debug)" : ""));
      // The backend outlives the iteration and its list keeps growing, whereas the two captures
      // below are built anew each time round.
      haptics->played.clear();
      engine::LogCapture cap;
      engine::TraceCapture trace(*world->Services().trace);
      (vm->*m.operation)();
      EXPECT_EQ(haptics->played, std::vector<HapticPreset>{m.preset});
      const std::string line = std::string(m.name) + "-" + std::string(engine::ToString(m.preset));
      EXPECT_EQ(cap.Infos(), debug ? std::vector<std::string>{line} : std::vector<std::string>{});
      // ASSERT and not EXPECT: the next line reads element 0.
      ASSERT_EQ(trace.Lines().size(), 1u);
      const auto j = nlohmann::json::parse(trace.Lines()[0]);
      EXPECT_EQ(j["ev"], "haptic");
      EXPECT_EQ(j["moment"], m.name);
      EXPECT_EQ(j["preset"], engine::ToString(m.preset));
    }
  }
}

TEST_F(VibrationTest, WithVibrationOffNothingIsPlayedLoggedOrTraced) {
  Launch(dir.Path());
  VibrationManager* vm = VibrationManager::Instance(*world);
  // With debug on, a log line would show up if an operation got past the setting.
  vm->SetDebugEnabled(true);
  engine::LogCapture cap;
  engine::TraceCapture trace(*world->Services().trace);
  for (const Moment& m : kMoments) (vm->*m.operation)();  // fresh install: vibration is off
  Registry::SetVibrationEnabled(true);
  vm->VibrateThrow();
  Registry::SetVibrationEnabled(false);  // read at every call
  for (const Moment& m : kMoments) (vm->*m.operation)();
  // Twenty-two calls with vibration off surround one with it on, so the single throw accounts for
  // the one entry in each list.
  EXPECT_EQ(haptics->played, std::vector<HapticPreset>{HapticPreset::SoftImpact});
  EXPECT_EQ(cap.Lines().size(), 1u);
  EXPECT_EQ(trace.Lines().size(), 1u);
}

TEST_F(VibrationTest, OneManagerObjectSurvivesSceneLoadsAndASecondOneRemovesItself) {
  Launch(dir.Path());
  world->RegisterScene("Game",
                       [](engine::World& w) { w.CreateObject("VibrationManager")->AddComponent<VibrationManager>(); });
  VibrationManager* vm = VibrationManager::Instance(*world);
  EXPECT_EQ(VibrationManager::Instance(*world), vm);
  std::vector<VibrationManager*> all;
  world->FindObjectsOfType(all);
  EXPECT_EQ(all.size(), 1u);
  EXPECT_EQ(vm->Object().Name(), "VibrationManager");

  ASSERT_TRUE(world->LoadSceneNow("Game"));  // the scene brings a second manager
  Frames();
  // Emptied by hand, so the count does not depend on whether the search appends.
  all.clear();
  world->FindObjectsOfType(all);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], vm);
  EXPECT_EQ(VibrationManager::Instance(*world), vm);

  world->Destroy(&vm->Object());
  Frames();
  VibrationManager* fresh = VibrationManager::Instance(*world);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->DebugEnabled());
}

}  // namespace
