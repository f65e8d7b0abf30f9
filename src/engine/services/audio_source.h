#pragma once
// A sound placed on an object: a named clip of the audio service with its own volume and pitch.
// Play() restarts it: an instance of this source that is still sounding is stopped first.
#include <string>

#include "engine/scene/component.h"
#include "engine/services/audio.h"

namespace engine {

class AudioSource : public Component {
 public:
  std::string Clip;          // a name of engine::Sounds ("success")
  float Volume = 1.0f;       // 0..1, times the master volume
  float Pitch = 1.0f;        // playback-rate factor
  bool PlayOnEnable = false;

  void OnEnable() override;
  void OnDisable() override;

  void Play();
  void Stop();

 private:
  SoundHandle m_Playing = 0;
};
PP_COMPONENT_TYPE(AudioSource);

}  // namespace engine
