// The audio service seen by the game: recording backend, master volume and mute, backend swaps,
// and the AudioSource component.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/services/audio.h"
#include "engine/services/audio_source.h"

namespace {

// Installs a fresh recording backend for the test and restores the previous one after.
class AudioTest : public testing::Test {
 protected:
  void SetUp() override {
    auto rec = std::make_unique<engine::RecordingAudioService>();
    recorder = rec.get();
    previous = engine::SetAudioService(std::move(rec));
    engine::GetAudioService().SetMasterVolume(1.0f);
    engine::GetAudioService().SetMuted(false);
  }
  void TearDown() override { engine::SetAudioService(std::move(previous)); }

  engine::RecordingAudioService* recorder = nullptr;
  std::unique_ptr<engine::AudioService> previous;
};

TEST_F(AudioTest, MasterVolumeIsClampedAndMuteSilencesEverything) {
  engine::AudioService& audio = engine::GetAudioService();
  struct Case {
    float set;
    float want;
  };
  const Case cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
  for (const Case& c : cases) {
    audio.SetMasterVolume(c.set);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), c.want) << "set " << c.set;
  }
  audio.SetMasterVolume(0.8f);
  audio.SetMuted(true);
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(), 0.0f);
  audio.PlaySound(engine::Sounds::Coin);
  audio.SetMuted(false);
  audio.PlaySound(engine::Sounds::Coin, 0.5f, 1.5f);
  ASSERT_EQ(recorder->played.size(), 2u);
  EXPECT_FLOAT_EQ(recorder->played[0].effectiveVolume, 0.0f);
  EXPECT_FLOAT_EQ(recorder->played[1].effectiveVolume, 0.8f);
  EXPECT_FLOAT_EQ(recorder->played[1].pitch, 1.5f);
  EXPECT_NE(recorder->played[0].handle, recorder->played[1].handle);
}

TEST_F(AudioTest, ABackendSwapKeepsTheSettingsTheGameMade) {
  engine::GetAudioService().SetMasterVolume(0.3f);
  engine::GetAudioService().SetMuted(true);
  auto old = engine::SetAudioService(nullptr);  // back to a fresh recorder
  EXPECT_FLOAT_EQ(engine::GetAudioService().MasterVolume(), 0.3f);
  EXPECT_TRUE(engine::GetAudioService().Muted());
  recorder = nullptr;
}

TEST_F(AudioTest, RecorderStaysBoundedOnEndlessRuns) {
  for (size_t i = 0; i < engine::RecordingAudioService::kMaxKept + 10; ++i) engine::GetAudioService().PlaySound(engine::Sounds::Step);
  EXPECT_EQ(recorder->played.size(), engine::RecordingAudioService::kMaxKept);
  EXPECT_EQ(recorder->playCount, engine::RecordingAudioService::kMaxKept + 10);
}

TEST_F(AudioTest, AudioSourceRestartsItsSoundAndStopsWhenDisabled) {
  engine::World world;
  engine::GameObject* o = world.CreateObject("AudioManager");
  auto* src = o->AddComponent<engine::AudioSource>();
  src->Clip = "success";
  src->Volume = 0.7f;
  src->Play();
  src->Play();
  ASSERT_EQ(recorder->played.size(), 2u);
  EXPECT_EQ(recorder->played[1].name, "success");
  EXPECT_FLOAT_EQ(recorder->played[1].volume, 0.7f);
  ASSERT_EQ(recorder->stopped.size(), 1u);
  EXPECT_EQ(recorder->stopped[0], recorder->played[0].handle) << "playing again starts from the beginning";
  o->SetActive(false);
  ASSERT_EQ(recorder->stopped.size(), 2u);
  EXPECT_EQ(recorder->stopped[1], recorder->played[1].handle);

  src->Clip.clear();
  src->Play();
  EXPECT_EQ(recorder->played.size(), 2u) << "a source without a clip plays nothing";
}

TEST_F(AudioTest, AudioSourceCanPlayWhenItsObjectIsActivated) {
  engine::World world;
  engine::GameObject* o = world.CreateObject("Jingle");
  o->SetActive(false);
  auto* src = o->AddComponent<engine::AudioSource>();
  src->Clip = "coin";
  src->PlayOnEnable = true;
  EXPECT_TRUE(recorder->played.empty());
  o->SetActive(true);
  EXPECT_EQ(recorder->played.size(), 1u);
}

}  // namespace
