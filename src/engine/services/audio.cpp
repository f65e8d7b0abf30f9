/*
 * Keeps the volume and mute state shared by the audio backends, calling OnVolumeChanged after
 * updates, and implements the recording backend's capped lists.
 */
#include "engine/services/audio.h"

#include <algorithm>
#include <cmath>

namespace engine {
void AudioService::SetMasterVolume(float volume) {
  // std::clamp would let a NaN through, so it is stopped first.
  if (!std::isfinite(volume)) return;
  m_MasterVolume = std::clamp(volume, 0.0f, 1.0f);
  OnVolumeChanged();
}

void AudioService::SetMuted(bool muted) {
  m_Muted = muted;
  OnVolumeChanged();
}

SoundHandle RecordingAudioService::PlaySound(std::string_view name, float volume, float pitch) {
  ++playCount;
  if (played.size() >= kMaxKept) played.erase(played.begin());
  const SoundHandle handle = m_Next++;
  // When the 32-bit counter wraps, 0 is skipped because it means "none".
  if (m_Next == 0) m_Next = 1;
  played.push_back({std::string(name), volume, pitch, EffectiveVolume(), handle});
  return handle;
}

void RecordingAudioService::StopSound(SoundHandle handle) {
  if (handle == 0) return;
  if (stopped.size() >= kMaxKept) stopped.erase(stopped.begin());
  stopped.push_back(handle);
}

// Both values are copied before the single notification.
void AudioService::CopySettingsFrom(const AudioService& other) {
  m_MasterVolume = other.MasterVolume();
  m_Muted = other.Muted();
  OnVolumeChanged();
}

}  // namespace engine
