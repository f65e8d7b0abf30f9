/*
 * Ties one sound instance to a component: the handle from the audio service is kept so that
 * disabling or replaying can stop it.
 */
#include "engine/services/audio_source.h"

#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace engine {

void AudioSource::OnEnable() {
  if (PlayOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
  // An empty clip returns before Stop, so a sound already started keeps playing.
  if (Clip.empty()) return;
  Stop();
  m_Playing = GetWorld().Services().audio->PlaySound(Clip, Volume, Pitch);
}

void AudioSource::Stop() {
  if (m_Playing == 0) return;
  GetWorld().Services().audio->StopSound(m_Playing);
  // Clearing the handle makes a repeated Stop do nothing.
  m_Playing = 0;
}

PP_COMPONENT_TYPE(AudioSource) {
  t.Field("Clip", &AudioSource::Clip);
  t.Field("Volume", &AudioSource::Volume);
  t.Field("Pitch", &AudioSource::Pitch);
  t.Field("PlayOnEnable", &AudioSource::PlayOnEnable);
  t.Method("Play", &AudioSource::Play);
  t.Method("Stop", &AudioSource::Stop);
}

}  // namespace engine
