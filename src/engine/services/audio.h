#pragma once
// Game audio as the game sees it: play a named sound, fire-and-forget, under one master volume
// and a mute switch (the settings panel's sound toggle). Sounds are named, not loaded: the SDL
// backend synthesises the names in `Sounds` at start-up; an unknown name is refused with one
// error line per name.
//
// The services table holds the game's backend: headless runs and tests keep a recording one that
// keeps the calls; the SDL build points the table at one that plays through the audio device.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The sound names every backend knows.
namespace Sounds {
inline constexpr std::string_view Jump = "jump";        // whoosh of a throw
inline constexpr std::string_view Land = "land";        // thump of a landing
inline constexpr std::string_view Coin = "coin";        // coin blip
inline constexpr std::string_view Step = "step";        // stair tick (raise the pitch per stair)
inline constexpr std::string_view Death = "death";
inline constexpr std::string_view Success = "success";  // level-passed jingle
inline constexpr std::string_view Click = "click";      // UI button
inline constexpr std::string_view Warning = "warning";  // low-money beep
}  // namespace Sounds

// Identifies one playing instance; 0 is "none".
using SoundHandle = uint32_t;

class AudioService {
 public:
  AudioService() = default;
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;
  virtual ~AudioService() = default;

  // Starts `name` at `volume` (0..1, times the master volume) and `pitch` (playback-rate factor,
  // 1 = as made; clamped to 0.25..4). Returns a handle for StopSound, 0 when nothing plays.
  virtual SoundHandle PlaySound(std::string_view name, float volume = 1.0f, float pitch = 1.0f) = 0;
  // Stops one instance; a finished or unknown handle is ignored.
  virtual void StopSound(SoundHandle handle) = 0;

  // Master volume of all game audio, 0..1 (values outside are clamped, non-finite ignored).
  void SetMasterVolume(float volume);
  [[nodiscard]] float MasterVolume() const { return m_MasterVolume; }
  void SetMuted(bool muted);
  [[nodiscard]] bool Muted() const { return m_Muted; }
  // What reaches the speaker: 0 while muted, else the master volume.
  [[nodiscard]] float EffectiveVolume() const { return m_Muted ? 0.0f : m_MasterVolume; }
  // Takes the master volume and the mute switch of the backend this one replaces.
  void CopySettingsFrom(const AudioService& other);

 protected:
  // Called after the master volume or the mute switch changed.
  virtual void OnVolumeChanged() {}

 private:
  float m_MasterVolume = 1.0f;
  bool m_Muted = false;
};

// Keeps every call, in order. The list is capped (oldest dropped) so an endless headless run
// stays bounded; `playCount` counts them all.
class RecordingAudioService final : public AudioService {
 public:
  struct Played {
    std::string name;
    float volume;
    float pitch;
    float effectiveVolume;  // the master volume (0 when muted) at the time of the call
    SoundHandle handle;
  };
  static constexpr size_t kMaxKept = 1024;
  std::vector<Played> played;
  std::vector<SoundHandle> stopped;
  size_t playCount = 0;

  RecordingAudioService() {
    played.reserve(kMaxKept);  // full size at once: playing never allocates
    stopped.reserve(kMaxKept);
  }
  SoundHandle PlaySound(std::string_view name, float volume = 1.0f, float pitch = 1.0f) override;
  void StopSound(SoundHandle handle) override;

 private:
  SoundHandle m_Next = 1;
};

}  // namespace engine
