// The synthesised sounds, the SDL mixer behind the audio service, and the haptic presets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "engine/core/log.h"
#include "engine/platform/sdl/internal/sound_synth.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_haptics.h"

namespace {

constexpr int kRate = 44100;

float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

// Sums the squares in double so that tens of thousands of small terms keep their precision, and
// returns 0 for an empty buffer instead of dividing by zero.
float Rms(const std::vector<float>& s) {
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

TEST(SoundSynth, EveryGameSoundIsMadeAudibleUnclippedAndShort) {
  struct Case {
    std::string_view name;
    float minSeconds, maxSeconds;
  };
  const Case cases[] = {{engine::Sounds::Jump, 0.2f, 0.5f},  {engine::Sounds::Land, 0.15f, 0.4f},  {engine::Sounds::Coin, 0.2f, 0.5f},
                        {engine::Sounds::Step, 0.04f, 0.15f}, {engine::Sounds::Death, 0.5f, 1.2f}, {engine::Sounds::Success, 0.8f, 1.5f},
                        {engine::Sounds::Click, 0.02f, 0.1f}, {engine::Sounds::Warning, 0.15f, 0.4f}};
  // A sound added to the synthesiser without a row above fails here, so no sound escapes the
  // limits below.
  EXPECT_EQ(engine::SynthesizedSoundNames().size(), std::size(cases));
  for (const Case& c : cases) {
    const std::vector<float> s = engine::SynthesizeSound(c.name, kRate);
    const float seconds = static_cast<float>(s.size()) / kRate;
    EXPECT_GE(seconds, c.minSeconds) << c.name;
    EXPECT_LE(seconds, c.maxSeconds) << c.name;
    EXPECT_LE(Peak(s), 0.86f) << c.name;
    EXPECT_GE(Peak(s), 0.5f) << c.name;
    EXPECT_GT(Rms(s), 0.05f) << c.name;
    EXPECT_LT(std::abs(s.front()) + std::abs(s.back()), 0.02f) << c.name << " starts and ends without a click";
    EXPECT_EQ(s, engine::SynthesizeSound(c.name, kRate)) << c.name << " is the same every time";
  }
  EXPECT_TRUE(engine::SynthesizeSound("kazoo", kRate).empty());
  EXPECT_TRUE(engine::SynthesizeSound(engine::Sounds::Coin, 100).empty()) << "a nonsense rate";
}

// The buffer holds one float per frame. Each call moves the playing voices on, so calls one after
// another hear successive stretches of a sound.
std::vector<float> MixFrames(engine::SdlAudioService& audio, int frames) {
  std::vector<float> out(static_cast<size_t>(frames), 0.0f);
  audio.Mix(out.data(), frames);
  return out;
}

TEST(SdlAudio, MixerPlaysStopsStealsAndFollowsTheMasterVolume) {
  // A new service for each volume keeps voices and gain from one measurement out of the next. Both
  // mix the same first second of the same sound, so the peaks differ by the volume alone.
  const auto peakAt = [](float master) {
    engine::SdlAudioService audio;
    audio.SetMasterVolume(master);
    audio.InitWithoutDevice(kRate);
    audio.PlaySound(engine::Sounds::Success);
    return Peak(MixFrames(audio, kRate));
  };
  const float loud = peakAt(1.0f);
  EXPECT_GT(loud, 0.5f);
  EXPECT_NEAR(peakAt(0.5f), loud * 0.5f, 0.01f);

  engine::SdlAudioService audio;
  audio.InitWithoutDevice(kRate);
  const engine::SoundHandle h = audio.PlaySound(engine::Sounds::Success);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(audio.ActiveVoices(), 1);
  EXPECT_GT(Peak(MixFrames(audio, 2000)), 0.1f);
  audio.SetMuted(true);
  (void)MixFrames(audio, 2000);  // the volume glides down, without a click
  EXPECT_LT(Peak(MixFrames(audio, 2000)), 1e-3f);
  audio.SetMuted(false);
  // Success lasts at least 0.8 s, or 35280 frames, and only 6000 have been mixed, so the voice is
  // still playing here and the count of 0 is the stop's doing.
  audio.StopSound(h);
  EXPECT_EQ(audio.ActiveVoices(), 0);
  // More sounds than voices: the oldest give way, nothing fails.
  for (int i = 0; i < engine::SdlAudioService::kVoices + 6; ++i) EXPECT_NE(audio.PlaySound(engine::Sounds::Step, 0.5f, 1.0f + 0.1f * i), 0u);
  EXPECT_EQ(audio.ActiveVoices(), engine::SdlAudioService::kVoices);
  // At 0.15 s or less a Step needs at most 6615 frames, and the pitches above start at 1, so 8000
  // frames outlast every voice.
  const std::vector<float> many = MixFrames(audio, 8000);
  EXPECT_LE(Peak(many), 1.0f) << "the mix is limited, not wrapped";
  EXPECT_EQ(audio.ActiveVoices(), 0) << "short sounds end and free their voices";
}

TEST(SdlAudio, PitchChangesHowLongASoundLasts) {
  engine::SdlAudioService audio;
  audio.InitWithoutDevice(kRate);
  const auto lengthAt = [&](float pitch) {
    audio.PlaySound(engine::Sounds::Step, 1.0f, pitch);
    int frames = 0;
    // Mixing in blocks of 64 rounds a length up by less than 64 frames, which the tolerance of 128
    // covers. The one-second limit ends the loop if a voice never finishes.
    while (audio.ActiveVoices() > 0 && frames < kRate) {
      (void)MixFrames(audio, 64);
      frames += 64;
    }
    return frames;
  };
  const int normal = lengthAt(1.0f);
  EXPECT_NEAR(lengthAt(2.0f), normal / 2, 128);
  // Even the shortest Step allowed above, 1764 frames, gives about 441 here, while an unclamped
  // 100 would end within the first block of 64, so the tolerance cannot hide a missing clamp.
  EXPECT_NEAR(lengthAt(100.0f), normal / 4, 128) << "pitch is clamped to 4";
}

TEST(SdlAudio, UnknownNamesAreReportedOnceAndBadVolumesPlayNothing) {
  engine::SdlAudioService audio;
  audio.InitWithoutDevice(kRate);
  // Starts capturing after the mixer is up, so only errors from the calls below are counted.
  engine::LogCapture cap;
  EXPECT_EQ(audio.PlaySound("trumpet"), 0u);
  EXPECT_EQ(audio.PlaySound("trumpet"), 0u);
  EXPECT_EQ(cap.Errors().size(), 1u);
  // NaN compares false with every number, so a check for volume <= 0 alone would let it through.
  EXPECT_EQ(audio.PlaySound(engine::Sounds::Coin, std::nanf("")), 0u);
  EXPECT_EQ(audio.PlaySound(engine::Sounds::Coin, 0.0f), 0u);
  EXPECT_EQ(audio.ActiveVoices(), 0);
}

TEST(SdlAudio, OpensTheDummyDeviceWhenThereIsNoSoundCard) {
  // The last argument, 0, keeps a driver already set in the environment. This has to come before
  // Init, when SDL picks its driver.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::SdlAudioService audio;
  ASSERT_TRUE(audio.Init());
  EXPECT_TRUE(audio.IsOpen());
  EXPECT_GT(audio.SampleRate(), 0);
  EXPECT_NE(audio.PlaySound(engine::Sounds::Jump), 0u);
  audio.Shutdown();
  EXPECT_FALSE(audio.IsOpen());
}

TEST(SdlHaptics, PresetsFeelDifferentAndAreKeptWithoutADevice) {
  using P = engine::HapticPreset;
  const P all[] = {P::LightImpact, P::MediumImpact, P::HeavyImpact, P::RigidImpact, P::SoftImpact,
                   P::Success,     P::Failure,      P::Warning,     P::Selection};
  for (P p : all) {
    const engine::Rumble r = engine::RumbleFor(p);
    EXPECT_GT(r.strength, 0.0f) << engine::ToString(p);
    EXPECT_LE(r.strength, 1.0f) << engine::ToString(p);
    EXPECT_GE(r.lengthMs, 10u) << engine::ToString(p);
    EXPECT_LE(r.lengthMs, 300u) << engine::ToString(p);
  }
  // Only the order of the three impacts matters here, so their strengths can be retuned within it.
  EXPECT_LT(engine::RumbleFor(P::LightImpact).strength, engine::RumbleFor(P::MediumImpact).strength);
  EXPECT_LT(engine::RumbleFor(P::MediumImpact).strength, engine::RumbleFor(P::HeavyImpact).strength);
  EXPECT_GT(engine::RumbleFor(P::Failure).lengthMs, engine::RumbleFor(P::HeavyImpact).lengthMs);

  engine::SdlHapticsService haptics;
  haptics.Init();  // no device under Xvfb or in CI
  haptics.Play(P::SoftImpact);
  haptics.Play(P::HeavyImpact);
  EXPECT_EQ(haptics.played, (std::vector<P>{P::SoftImpact, P::HeavyImpact}));
  EXPECT_EQ(haptics.playCount, 2u);
}

}  // namespace
