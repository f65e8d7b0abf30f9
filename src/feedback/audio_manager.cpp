#include "feedback/audio_manager.h"

#include "engine/serial/type_registry.h"
#include "engine/services/audio_source.h"

void AudioManager::OnCreate() { m_Instance = this; }

void AudioManager::OnDestroy() {
  if (m_Instance == this) m_Instance = nullptr;
}

void AudioManager::PlaySuccessSound() {
  engine::AudioSource* source = SuccessSound.Get();
  // An inactive source would keep sounding with nothing left to stop it.
  if (!source || !source->IsActiveAndEnabled()) return;
  source->Play();
}

PP_COMPONENT_TYPE(AudioManager) {
  t.Field("SuccessSound", &AudioManager::SuccessSound);
  t.Method("PlaySuccessSound", &AudioManager::PlaySuccessSound);
}
