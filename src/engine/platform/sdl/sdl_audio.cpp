/*
 * Plays the synthesised clips through a fixed pool of voices. PlaySound fills a voice on the
 * caller's thread, while SDL's audio thread runs Callback, which clears the buffer and has Mix add
 * the busy voices and apply the master volume. The two threads share the voices under the device
 * lock and the target volume through an atomic. The clips are made before the device is unpaused,
 * so the callback finds them complete.
 */
#include "engine/platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/sdl/internal/sound_synth.h"

namespace engine {

SdlAudioService::SdlAudioService() = default;
SdlAudioService::~SdlAudioService() { Shutdown(); }

bool SdlAudioService::Init() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Errorf("audio: SDL audio could not start: {}; the game stays silent", SDL_GetError());
    return false;
  }
  m_SdlStarted = true;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlAudioService::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate may differ from what was asked; SDL converts the rest, so the callback can count
  // on mono floats.
  m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (m_Device == 0) {
    Log::Errorf("audio: no audio device: {}; the game stays silent", SDL_GetError());
    return false;
  }
  m_Rate = have.freq;
  MakeClips();
  SDL_PauseAudioDevice(m_Device, 0);
  Log::Infof("audio: {} Hz, driver {}", m_Rate, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
  return true;
}

void SdlAudioService::InitWithoutDevice(int sampleRate) {
  m_Rate = sampleRate;
  MakeClips();
}

void SdlAudioService::MakeClips() {
  m_Clips.clear();
  for (std::string_view name : SynthesizedSoundNames()) m_Clips.push_back({std::string(name), SynthesizeSound(name, m_Rate)});
  m_Volume = EffectiveVolume();
  // The glide starts at its target, so the first sound doesn't fade from the field's default.
  m_Smoothed = m_Volume;
}

void SdlAudioService::Shutdown() {
  // Closing the device ends the callback before the audio subsystem goes. The subsystem is
  // released even when Init started it but found no device.
  if (m_Device != 0) SDL_CloseAudioDevice(m_Device);
  m_Device = 0;
  if (m_SdlStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m_SdlStarted = false;
}

void SdlAudioService::Lock() const {
  // With no device there is no callback thread, so there is nothing to lock against.
  if (m_Device != 0) SDL_LockAudioDevice(m_Device);
}

void SdlAudioService::Unlock() const {
  if (m_Device != 0) SDL_UnlockAudioDevice(m_Device);
}

SoundHandle SdlAudioService::PlaySound(std::string_view name, float volume, float pitch) {
  int clip = -1;
  for (size_t i = 0; i < m_Clips.size(); ++i)
    if (m_Clips[i].name == name) clip = static_cast<int>(i);
  if (clip < 0) {
    const auto& known = SynthesizedSoundNames();
    // A name that exists but has no clip yet stays quiet in the log. An unknown one is logged
    // once, as insert reports true only the first time.
    if (std::find(known.begin(), known.end(), name) == known.end() && m_Unknown.insert(std::string(name)).second)
      Log::Errorf("audio: no sound named \"{}\"", name);
    return 0;  // unknown, or no device
  }
  if (!std::isfinite(volume) || volume <= 0.0f) return 0;
  const float p = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
  Lock();
  // A free voice, else the one that has played longest.
  Voice* slot = &m_Voices[0];
  for (Voice& v : m_Voices) {
    if (v.clip < 0) {
      slot = &v;
      break;
    }
    // Handles count up, so the lowest one marks the voice that started first.
    if (v.handle < slot->handle) slot = &v;
  }
  const SoundHandle handle = m_Next++;
  // 0 means that nothing was played, so a wrapped counter skips it.
  if (m_Next == 0) m_Next = 1;
  *slot = {clip, 0.0, static_cast<double>(p), std::min(volume, 1.0f), handle};
  Unlock();
  return handle;
}

void SdlAudioService::StopSound(SoundHandle handle) {
  if (handle == 0) return;
  Lock();
  // A reused voice gets a new handle, so an old handle can't stop the sound that took its place.
  for (Voice& v : m_Voices)
    if (v.handle == handle) v.clip = -1;
  Unlock();
}

int SdlAudioService::ActiveVoices() const {
  Lock();
  int n = 0;
  for (const Voice& v : m_Voices) n += v.clip >= 0 ? 1 : 0;
  Unlock();
  return n;
}

void SdlAudioService::OnVolumeChanged() { m_Volume = EffectiveVolume(); }

void SdlAudioService::Mix(float* out, int frames) {
  for (Voice& v : m_Voices) {
    if (v.clip < 0) continue;
    const std::vector<float>& s = m_Clips[static_cast<size_t>(v.clip)].samples;
    // Playback ends at the last sample because the blend below reads k + 1. An empty clip gives -1
    // and frees its voice at once; with unsigned arithmetic it would wrap to a huge length.
    const double last = static_cast<double>(s.size()) - 1.0;
    for (int i = 0; i < frames; ++i) {
      if (v.position >= last) {
        v.clip = -1;
        break;
      }
      const auto k = static_cast<size_t>(v.position);
      const float f = static_cast<float>(v.position - static_cast<double>(k));
      // Blends the two neighbouring samples: position 2.25 takes three quarters of s[2] and one
      // quarter of s[3].
      out[i] += (s[k] + (s[k + 1] - s[k]) * f) * v.volume;
      v.position += v.step;
    }
  }
  // Master volume glides (a few ms) so muting never clicks.
  const float target = m_Volume.load();
  for (int i = 0; i < frames; ++i) {
    // Each sample closes 1% of the gap, so after 100 samples (about 2.3 ms at 44100 Hz) some 37%
    // of it is left.
    m_Smoothed += (target - m_Smoothed) * 0.01f;
    out[i] = std::clamp(out[i] * m_Smoothed, -1.0f, 1.0f);
  }
}

void SdlAudioService::Callback(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudioService*>(self);
  const int frames = bytes / static_cast<int>(sizeof(float));
  auto* out = reinterpret_cast<float*>(stream);
  // SDL2 leaves clearing the buffer to the callback, and Mix only adds to what is there.
  std::fill(out, out + frames, 0.0f);
  audio->Mix(out, frames);
}

}  // namespace engine
