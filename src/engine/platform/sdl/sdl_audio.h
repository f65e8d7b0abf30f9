#pragma once
// Audio through the SDL audio device: the synthesised sounds (internal/sound_synth.h) mixed in the
// device callback, up to kVoices at once (the oldest gives way), under the master volume (0 while
// muted). Without a device (none present, or SDL_AUDIODRIVER=dummy) it still accepts every call.
// Point the services table's audio at it after Init() (CopySettingsFrom the backend it replaces).
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/services/audio.h"

namespace engine {

class SdlAudioService final : public AudioService {
 public:
  static constexpr int kVoices = 24;

  SdlAudioService();
  ~SdlAudioService() override;

  // Opens the default device and synthesises the sounds at its rate. False (logged) when no
  // device opens; the service then plays nothing.
  bool Init();
  // Makes the sounds at `sampleRate` without opening a device: Mix() then runs on the caller's
  // thread only (tests, offline rendering).
  void InitWithoutDevice(int sampleRate);
  void Shutdown();
  [[nodiscard]] bool IsOpen() const { return m_Device != 0; }
  [[nodiscard]] int SampleRate() const { return m_Rate; }

  SoundHandle PlaySound(std::string_view name, float volume = 1.0f, float pitch = 1.0f) override;
  void StopSound(SoundHandle handle) override;
  [[nodiscard]] int ActiveVoices() const;

  // Adds `frames` mono samples of the current voices to `out` (what the device callback does).
  void Mix(float* out, int frames);

 protected:
  void OnVolumeChanged() override;

 private:
  struct Clip {
    std::string name;
    std::vector<float> samples;
  };
  struct Voice {
    int clip = -1;  // -1: free
    double position = 0.0;
    double step = 1.0;
    float volume = 1.0f;
    SoundHandle handle = 0;
  };
  static void Callback(void* self, uint8_t* stream, int bytes);
  void MakeClips();
  void Lock() const;
  void Unlock() const;

  std::vector<Clip> m_Clips;
  Voice m_Voices[kVoices];
  std::atomic<float> m_Volume{1.0f};
  float m_Smoothed = 1.0f;  // audio thread only
  uint32_t m_Device = 0;
  int m_Rate = 44100;
  SoundHandle m_Next = 1;
  bool m_SdlStarted = false;
  std::unordered_set<std::string> m_Unknown;
};

}  // namespace engine
