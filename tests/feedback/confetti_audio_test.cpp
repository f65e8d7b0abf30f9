// Confetti bursts and the success sound: the burst timing with its haptics, resets, the sound's
// guards, and the binding to a passed level, in a small rig and in the real game scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/particle_emitter.h"
#include "engine/services/audio.h"
#include "engine/services/audio_source.h"
#include "engine/time/time.h"
#include "feedback/audio_manager.h"
#include "feedback/confetti_manager.h"
#include "feedback/level_passed_celebration.h"
#include "game/game_flow_fixture.h"
#include "gameplay/game_rig.h"

namespace {

using engine::HapticPreset;

// Notes the game time of every activation of its object.
class BurstRecorder : public engine::Component {
 public:
  // One entry per activation, in game time, so a changed time scale does not shift the expected
  // values.
  std::vector<double> times;
  void OnEnable() override { times.push_back(GetWorld().GetTime().GameTime()); }
};

class ConfettiTest : public gameflow::GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    // Points at the recording audio service, which lets tests read what was played and stopped.
    audio = &game.Services().Audio();
  }

  // A manager with `count` confetti objects, after its first frame (which hides them).
  ConfettiManager* Build(int count) {
    // Launches the game anew, so recorders kept from an earlier Build belong to the old world; a
    // test that builds twice must clear the list first.
    Launch(dir.Path());
    manager = world->CreateObject("Celebration")->AddComponent<ConfettiManager>();
    for (int i = 0; i < count; ++i) {
      engine::GameObject* c = world->CreateObject("Confetti" + std::to_string(i + 1));
      recorders.push_back(c->AddComponent<BurstRecorder>());
      // The position in this list decides the burst: entry i shows at 0.2 + i * 0.5 seconds.
      manager->Confettis.emplace_back(c);
    }
    // The hiding frame has to come before the clearing, so that the tests start with hidden
    // objects and empty records.
    Frames();
    for (BurstRecorder* r : recorders) r->times.clear();  // the activation at creation
    return manager;
  }

  [[nodiscard]] size_t Bursts() const {
    size_t n = 0;
    // Reads every recorder, so it must not be called once a confetti object has been destroyed.
    for (const BurstRecorder* r : recorders) n += r->times.size();
    return n;
  }
  [[nodiscard]] bool AnyActive() const {
    for (const auto& c : manager->Confettis)
      if (c.Get() && c.Get()->ActiveSelf()) return true;
    return false;
  }

  ConfettiManager* manager = nullptr;
  std::vector<BurstRecorder*> recorders;
  engine::RecordingAudioService* audio = nullptr;
};

TEST_F(ConfettiTest, BurstsComeAtPointTwoThenEveryHalfSecondOfGameTime) {
  struct Case {
    float timeScale;
    bool vibration;
  } const cases[] = {{1.0f, true}, {0.5f, true}, {1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", vibration " << c.vibration);
    // Build appends to this list, and the old entries point into the world of the previous case.
    recorders.clear();
    Build(3);
    Registry::SetVibrationEnabled(c.vibration);
    haptics->played.clear();
    world->GetTime().SetTimeScale(c.timeScale);
    EXPECT_FALSE(AnyActive()) << "hidden before the first frame";
    const double start = world->GetTime().GameTime();
    manager->StartConfetti();
    bool ended = false;
    // At time scale 0.5 the 1.7 s sequence takes 3.4 s of unscaled time, and the loop must run
    // past that.
    for (int frame = 0; frame < 240; ++frame) {
      Frames();
      // Each burst brings its impact in the same frame.
      EXPECT_EQ(haptics->played.size(), c.vibration ? Bursts() : 0u) << "frame " << frame;
      const double t = world->GetTime().GameTime() - start;
      // No running routine means the sequence is over; the flag keeps the first such frame, as the
      // condition stays true afterwards.
      if (!ended && world->Routines().Count() == 0) {
        ended = true;
        // The first wait of 0.2 s and three of 0.5 s make 1.7 s. A burst can only fall on a frame,
        // hence the tolerance of one and a half frames, scaled like game time.
        EXPECT_NEAR(t, 1.7, 1.5 * gameflow::kFrame * c.timeScale) << "the sequence ends 0.5 s after the last burst";
      }
    }
    EXPECT_TRUE(ended);
    const double expected[] = {0.2, 0.7, 1.2};
    for (size_t i = 0; i < recorders.size(); ++i) {
      // Exactly one activation each, which also makes reading the first entry valid.
      ASSERT_EQ(recorders[i]->times.size(), 1u) << "confetti " << i;
      EXPECT_NEAR(recorders[i]->times[0] - start, expected[i], 1.5 * gameflow::kFrame * c.timeScale) << "confetti " << i;
    }
    if (c.vibration) {
      EXPECT_EQ(haptics->played, std::vector<HapticPreset>(3, HapticPreset::HeavyImpact));
    }
    world->GetTime().SetTimeScale(1.0f);
  }
}

TEST_F(ConfettiTest, EmptyListWaitsAndEndsWithoutBurstOrVibration) {
  Build(0);
  Registry::SetVibrationEnabled(true);
  manager->StartConfetti();
  Seconds(0.15f);
  // At 0.15 s the initial wait of 0.2 s is still running, even with nothing to show.
  EXPECT_EQ(world->Routines().Count(), 1u);
  Seconds(0.1f);
  // At 0.25 s it is already over: with no burst there is no half-second wait after one.
  EXPECT_EQ(world->Routines().Count(), 0u);
  EXPECT_TRUE(haptics->played.empty());
}

TEST_F(ConfettiTest, ResetMidSequenceHidesAllAndStopsItAndAFreshStartReplaysEveryBurst) {
  Build(3);
  Registry::SetVibrationEnabled(true);
  manager->StartConfetti();
  // 0.8 s lies between the second burst at 0.7 and the third at 1.2.
  Seconds(0.8f);  // two bursts so far
  ASSERT_EQ(Bursts(), 2u);
  manager->ResetConfettis();
  EXPECT_FALSE(AnyActive());
  // Long enough for the third burst to have come if the sequence were still alive.
  Seconds(2.0f);
  EXPECT_EQ(Bursts(), 2u) << "no burst after the reset";
  EXPECT_EQ(haptics->played.size(), 2u);

  manager->StartConfetti();
  Seconds(1.5f);
  // The two from before plus all three again. The reset hid the objects, and only a hidden object
  // can be activated and recorded anew.
  EXPECT_EQ(Bursts(), 5u) << "every object shows again";
  EXPECT_EQ(haptics->played.size(), 5u);
}

TEST_F(ConfettiTest, SecondStartWithoutResetRunsAlongsideAndCannotReplayActiveObjects) {
  Build(2);
  Registry::SetVibrationEnabled(true);
  manager->StartConfetti();
  Seconds(0.1f);
  manager->StartConfetti();
  Seconds(2.0f);
  // The second sequence runs 0.1 s behind, at 0.3 and 0.8 s, and finds each object already shown
  // by the first at 0.2 and 0.7 s.
  EXPECT_EQ(Bursts(), 2u) << "an active object is not activated again";
  EXPECT_EQ(haptics->played.size(), 4u) << "each sequence vibrates at each of its bursts";
}

TEST_F(ConfettiTest, AGoneEntryKeepsItsSlotButShowsAndVibratesNothing) {
  Build(3);
  Registry::SetVibrationEnabled(true);
  // The list keeps its three entries; the middle one now refers to a destroyed object. Its
  // recorder is gone too, so only recorders 0 and 2 are read below.
  world->Destroy(manager->Confettis[1].Get());
  Frames();
  const double start = world->GetTime().GameTime();
  manager->StartConfetti();
  Seconds(2.0f);
  EXPECT_EQ(recorders[0]->times.size(), 1u);
  ASSERT_EQ(recorders[2]->times.size(), 1u);
  // Still 1.2 s, as the empty slot uses up its half second instead of moving the third burst
  // forward.
  EXPECT_NEAR(recorders[2]->times[0] - start, 1.2, 1.5 * gameflow::kFrame);
  EXPECT_EQ(haptics->played.size(), 2u);
}

TEST_F(ConfettiTest, ManagersRegisterAndUnregisterThemselves) {
  Launch(dir.Path());
  EXPECT_EQ(ConfettiManager::Instance(), nullptr);
  EXPECT_EQ(AudioManager::Instance(), nullptr);
  engine::GameObject* first = world->CreateObject("First");
  auto* c1 = first->AddComponent<ConfettiManager>();
  auto* a1 = first->AddComponent<AudioManager>();
  // Registered as soon as the component is added, without a frame in between.
  EXPECT_EQ(ConfettiManager::Instance(), c1);
  EXPECT_EQ(AudioManager::Instance(), a1);
  engine::GameObject* second = world->CreateObject("Second");
  auto* c2 = second->AddComponent<ConfettiManager>();
  auto* a2 = second->AddComponent<AudioManager>();
  EXPECT_EQ(ConfettiManager::Instance(), c2) << "a later manager replaces the registration";
  EXPECT_EQ(AudioManager::Instance(), a2);
  // Destroys the older pair while the newer one is registered, so a manager may clear the
  // registration only if it is its own.
  world->Destroy(first);
  Frames();
  EXPECT_EQ(ConfettiManager::Instance(), c2) << "the replaced one leaves the live one registered";
  world->Destroy(second);
  Frames();
  EXPECT_EQ(ConfettiManager::Instance(), nullptr);
  EXPECT_EQ(AudioManager::Instance(), nullptr);
}

TEST_F(ConfettiTest, SuccessSoundPlaysFromTheStartOnlyWhenThereIsALiveSource) {
  Launch(dir.Path());
  auto* am = world->CreateObject("Audio")->AddComponent<AudioManager>();
  // With no source set the call has to return quietly.
  am->PlaySuccessSound();
  EXPECT_EQ(audio->playCount, 0u) << "nothing set";

  engine::GameObject* soundObj = world->CreateObject("SuccessSound");
  auto* source = soundObj->AddComponent<engine::AudioSource>();
  source->Clip = "success";
  am->SuccessSound = source;
  am->PlaySuccessSound();
  am->PlaySuccessSound();
  ASSERT_EQ(audio->played.size(), 2u);
  EXPECT_EQ(audio->played[0].name, "success");
  // The second call stopped the first sound before starting its own, so the sound never overlaps
  // itself.
  EXPECT_EQ(audio->stopped, std::vector<engine::SoundHandle>{audio->played[0].handle}) << "restarted";

  soundObj->SetActive(false);
  am->PlaySuccessSound();
  // Made active again, so that the next call tests the destroyed source and not the inactive one.
  soundObj->SetActive(true);
  world->Destroy(soundObj);
  Frames();
  am->PlaySuccessSound();
  EXPECT_EQ(audio->played.size(), 2u) << "an inactive or destroyed source plays nothing";
}

TEST_F(ConfettiTest, APassedLevelCelebratesAndTheNextLevelLoadHidesTheConfetti) {
  // The level files must be in place before Build launches the game from the same folder.
  gameflow::WriteLevels(dir.Path(), 3);
  Build(2);
  GameManager* gm = CreateManager();
  ASSERT_TRUE(gm);
  engine::GameObject* celebration = &manager->Object();
  auto* am = celebration->AddComponent<AudioManager>();
  auto* source = celebration->AddComponent<engine::AudioSource>();
  source->Clip = "success";
  am->SuccessSound = source;
  celebration->AddComponent<LevelPassedCelebration>();
  Frames();  // first-frame level load; the binding subscribes before it

  gm->ProgressGame();  // Playing
  Seconds(1.0f);
  EXPECT_EQ(Bursts(), 0u);
  EXPECT_EQ(audio->playCount, 0u);
  gm->ProgressGame();  // LevelPassed
  ASSERT_EQ(gm->GameState(), GameState::LevelPassed);
  // Checked with no frame since the state change: the sound starts within the ProgressGame call
  // itself.
  ASSERT_EQ(audio->played.size(), 1u);
  EXPECT_EQ(audio->played[0].name, "success");
  // Past the first burst at 0.2 s but short of the second at 0.7 s.
  Seconds(0.3f);
  EXPECT_EQ(Bursts(), 1u);
  gm->ProgressGame();  // the next level loads
  // Hidden within the same call that moves to the next level, not a frame later.
  EXPECT_FALSE(AnyActive());
  // Brings the time since the pass to 1.3 s, when all bursts of a running sequence would have
  // come.
  Seconds(1.0f);
  EXPECT_EQ(Bursts(), 1u) << "the sequence stopped with the load";
}

TEST_F(ConfettiTest, CelebrationWithoutAGameManagerSaysSo) {
  Launch(dir.Path());
  world->CreateObject("Celebration")->AddComponent<LevelPassedCelebration>();
  // Opened before the first frame, which is when the missing manager is reported.
  engine::LogCapture cap;
  Frames();
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("no GameManager"), std::string::npos);
}

// The real game scene carries the celebration: three hidden confetti emitters in front of the
// main camera, the success sound, and the binding to the passed level.
TEST(GameSceneCelebration, PassingALevelFiresTheScenesConfettiAndSound) {
  // Vibration is switched on through the stored preference, as the haptic count below depends on
  // it.
  gameplay::GameRig rig({.storedValues = {{"VibrationPrefKey", 1}}});
  rig.UseFixtureLevels({"PassLevel", "PassLevel"});
  ASSERT_TRUE(rig.Launch());
  engine::RecordingAudioService* audio = &rig.Services().Audio();

  ConfettiManager* confetti = ConfettiManager::Instance();
  ASSERT_TRUE(confetti);
  ASSERT_EQ(confetti->Confettis.size(), 3u);
  for (const auto& c : confetti->Confettis) {
    ASSERT_TRUE(c.Get());
    EXPECT_FALSE(c.Get()->ActiveInHierarchy());
    const auto* emitter = c.Get()->GetComponent<engine::ParticleEmitter>();
    ASSERT_TRUE(emitter);
    EXPECT_GE(emitter->Particles().capacity(), static_cast<size_t>(emitter->MaxParticles))
        << "hidden, it already has room for its bursts: the first one, in the frames after the pass, takes no memory";
    EXPECT_EQ(c.Get()->GetTransform().Parent()->Object().Name(), "Main Camera");
  }
  ASSERT_TRUE(AudioManager::Instance());
  ASSERT_TRUE(AudioManager::Instance()->SuccessSound.Get());
  EXPECT_EQ(AudioManager::Instance()->SuccessSound.Get()->Clip, "success");

  // The first call starts play and the second passes the level, as the state check confirms.
  rig.Manager().ProgressGame();
  rig.Manager().ProgressGame();
  ASSERT_EQ(rig.State(), GameState::LevelPassed);
  // Taken after the pass, so haptic events from before it are left out of the count.
  const size_t mark = rig.TraceMark();
  // The frames must carry the game past the third burst at 1.2 s.
  rig.Step(80);
  int shown = 0;
  for (const auto& c : confetti->Confettis) {
    const auto* emitter = c.Get()->GetComponent<engine::ParticleEmitter>();
    // Being active is not enough; the emitter must also have live particles.
    shown += c.Get()->ActiveInHierarchy() && !emitter->Particles().empty() ? 1 : 0;
  }
  EXPECT_EQ(shown, 3) << "every emitter burst";
  int heavy = 0;
  // Other moments may vibrate in the real game, so only events with the confetti's own label are
  // counted.
  for (const auto& e : rig.Events("haptic", mark)) heavy += e.Str("moment") == "VibrateConfetti" ? 1 : 0;
  EXPECT_EQ(heavy, 3);
  bool success = false;
  // Looks through all played sounds, since the success sound need not be the only one or the
  // first.
  for (const auto& p : audio->played) success = success || p.name == "success";
  EXPECT_TRUE(success);
  // The message is only evaluated when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

}  // namespace
