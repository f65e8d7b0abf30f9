#pragma once
// Fires the scene's confetti effects one after another, each burst with a heavy haptic impact
// (VibrationManager::VibrateConfetti, felt only when vibration is on). Each entry of Confettis
// is an object that plays its effect when activated (a ParticleEmitter with PlayOnEnable).
//
// A scene singleton: it registers in OnCreate, is reached through Instance() (null when the
// scene has none; it never creates one) and unregisters when destroyed. A later manager replaces
// the registration of an earlier one.
//
// Serialized fields: "Confettis" (list of object paths). Callable by name: "StartConfetti",
// "ResetConfettis".
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace engine {
class GameObject;
}

class ConfettiManager : public engine::Component {
 public:
  // Seconds of game time (a slowed time scale stretches them).
  static constexpr float kFirstBurstDelay = 0.2f;
  static constexpr float kBurstInterval = 0.5f;

  std::vector<engine::Ref<engine::GameObject>> Confettis;

  [[nodiscard]] static ConfettiManager* Instance() { return m_Instance; }

  // Starts the sequence and returns at once: burst k (from 0) comes 0.2 + 0.5 k seconds later;
  // the sequence ends 0.2 + 0.5 n seconds after the start. The count is read again before each
  // burst. A second start without a reset runs alongside the first (activating an object that
  // is already active shows nothing new). An entry whose object is gone keeps its slot in the
  // timing but shows and vibrates nothing.
  void StartConfetti();
  // Stops every sequence under way and deactivates every confetti object, in list order.
  void ResetConfettis();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Routine ConfettiRoutine();

  static inline ConfettiManager* m_Instance = nullptr;
};
PP_COMPONENT_TYPE(ConfettiManager);
