// The audio service seen by the game: recording backend, master volume and mute, backend swaps,
// and the AudioSource component.
#include <gtest/gtest.h>

#include <limits>

#include "test_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/services/audio.h"
#include "engine/services/audio_source.h"

namespace {

TEST(Audio, MasterVolumeIsClampedAndMuteSilencesEverything) {
  engine::RecordingAudioService audio;
  engine::RecordingAudioService* recorder = &audio;
  struct Case {
    float set;
    float want;
  };
  // Values outside 0 to 1 go to the nearer end. NaN needs its own handling, because it compares
  // false with both limits and would pass through an ordinary clamp.
  const Case cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
  for (const Case& c : cases) {
    audio.SetMasterVolume(c.set);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), c.want) << "set " << c.set;
  }
  audio.SetMasterVolume(0.8f);
  audio.SetMuted(true);
  // Muting brings the effective volume to 0 without losing the master volume: after unmuting, the
  // next sound is recorded at 0.8 again.
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(), 0.0f);
  audio.PlaySound(engine::Sounds::Coin);
  audio.SetMuted(false);
  audio.PlaySound(engine::Sounds::Coin, 0.5f, 1.5f);
  // The sound played while muted is recorded too, with its own handle and an effective volume of
  // 0.
  ASSERT_EQ(recorder->played.size(), 2u);
  EXPECT_FLOAT_EQ(recorder->played[0].effectiveVolume, 0.0f);
  // The 0.5 passed to PlaySound does not enter this figure: it is 0.8, not 0.4.
  EXPECT_FLOAT_EQ(recorder->played[1].effectiveVolume, 0.8f);
  EXPECT_FLOAT_EQ(recorder->played[1].pitch, 1.5f);
  EXPECT_NE(recorder->played[0].handle, recorder->played[1].handle);
}

TEST(Audio, ABackendThatReplacesAnotherKeepsTheSettingsTheGameMade) {
  engine::RecordingAudioService before;
  before.SetMasterVolume(0.3f);
  before.SetMuted(true);
  engine::RecordingAudioService after;
  // Both the level and the mute flag must carry over, or swapping the backend would undo the
  // player's choice.
  after.CopySettingsFrom(before);
  EXPECT_FLOAT_EQ(after.MasterVolume(), 0.3f);
  EXPECT_TRUE(after.Muted());
}

TEST(Audio, RecorderStaysBoundedOnEndlessRuns) {
  engine::RecordingAudioService recorder;
  // Ten plays more than the list may keep: `played` stops at kMaxKept while `playCount` goes on
  // counting.
  for (size_t i = 0; i < engine::RecordingAudioService::kMaxKept + 10; ++i) recorder.PlaySound(engine::Sounds::Step);
  EXPECT_EQ(recorder.played.size(), engine::RecordingAudioService::kMaxKept);
  EXPECT_EQ(recorder.playCount, engine::RecordingAudioService::kMaxKept + 10);
}

TEST(Audio, AudioSourceRestartsItsSoundAndStopsWhenDisabled) {
  testutil::TestWorld world;
  // The recorder belongs to the world, so sounds started by its components arrive here.
  engine::RecordingAudioService* recorder = &world.Headless().Audio();
  engine::GameObject* o = world.CreateObject("AudioManager");
  auto* src = o->AddComponent<engine::AudioSource>();
  src->Clip = "success";
  src->Volume = 0.7f;
  src->Play();
  // The second Play stops the first sound's handle before the source goes on with a new one,
  // giving two plays and one stop.
  src->Play();
  ASSERT_EQ(recorder->played.size(), 2u);
  EXPECT_EQ(recorder->played[1].name, "success");
  EXPECT_FLOAT_EQ(recorder->played[1].volume, 0.7f);
  ASSERT_EQ(recorder->stopped.size(), 1u);
  EXPECT_EQ(recorder->stopped[0], recorder->played[0].handle) << "playing again starts from the beginning";
  // Deactivating the object stops the sound still held, the second one; the first is not stopped
  // again.
  o->SetActive(false);
  ASSERT_EQ(recorder->stopped.size(), 2u);
  EXPECT_EQ(recorder->stopped[1], recorder->played[1].handle);

  src->Clip.clear();
  src->Play();
  EXPECT_EQ(recorder->played.size(), 2u) << "a source without a clip plays nothing";
}

TEST(Audio, AudioSourceCanPlayWhenItsObjectIsActivated) {
  testutil::TestWorld world;
  engine::RecordingAudioService* recorder = &world.Headless().Audio();
  engine::GameObject* o = world.CreateObject("Jingle");
  // Deactivated before the component is added, so Clip and PlayOnEnable are both set by the time
  // activation enables it.
  o->SetActive(false);
  auto* src = o->AddComponent<engine::AudioSource>();
  src->Clip = "coin";
  src->PlayOnEnable = true;
  EXPECT_TRUE(recorder->played.empty());
  o->SetActive(true);
  EXPECT_EQ(recorder->played.size(), 1u);
}

}  // namespace
