#pragma once
// Plays the success sound on request. A scene singleton: it registers in OnCreate, is reached
// through Instance() (null when the scene has none) and unregisters when destroyed.
//
// The sound setting is not read here: the settings panel mutes all game audio through the
// audio service's master switch.
//
// Serialized fields: "SuccessSound" (object path to an AudioSource). Callable by name:
// "PlaySuccessSound".
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class AudioSource;
}

class AudioManager : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> SuccessSound;

  [[nodiscard]] static AudioManager* Instance() { return m_Instance; }

  // Starts SuccessSound from the beginning (a playing instance stops first). Does nothing when
  // it is not set, its object is gone, or the source is switched off or inactive.
  void PlaySuccessSound();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline AudioManager* m_Instance = nullptr;
};
PP_COMPONENT_TYPE(AudioManager);
