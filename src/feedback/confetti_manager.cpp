#include "feedback/confetti_manager.h"

#include "engine/graphics/particle_emitter.h"
#include "engine/scene/game_object.h"
#include "engine/serial/type_registry.h"
#include "feedback/vibration_manager.h"

void ConfettiManager::OnCreate() { m_Instance = this; }

// Every confetti object starts hidden, whatever the scene left active. Their emitters take
// their room now: a hidden object's components are created only when it is first shown, in the
// frames after a level is passed.
void ConfettiManager::OnStart() {
  ResetConfettis();
  for (const auto& confetti : Confettis)
    if (engine::GameObject* obj = confetti.Get())
      obj->ForEachComponentInChildren<engine::ParticleEmitter>([](engine::ParticleEmitter& e) { e.ReserveParticles(); }, true);
}

void ConfettiManager::OnDestroy() {
  if (m_Instance == this) m_Instance = nullptr;
}

void ConfettiManager::StartConfetti() { StartRoutine(ConfettiRoutine()); }

engine::Routine ConfettiManager::ConfettiRoutine() {
  co_await engine::Seconds{kFirstBurstDelay};
  for (size_t i = 0; i < Confettis.size(); ++i) {
    if (engine::GameObject* confetti = Confettis[i].Get()) {
      confetti->SetActive(true);
      VibrationManager::Instance(GetWorld())->VibrateConfetti();
    }
    co_await engine::Seconds{kBurstInterval};
  }
}

void ConfettiManager::ResetConfettis() {
  StopAllRoutines();
  for (const auto& confetti : Confettis)
    if (engine::GameObject* obj = confetti.Get()) obj->SetActive(false);
}

PP_COMPONENT_TYPE(ConfettiManager) {
  t.Field("Confettis", &ConfettiManager::Confettis);
  t.Method("StartConfetti", &ConfettiManager::StartConfetti);
  t.Method("ResetConfettis", &ConfettiManager::ResetConfettis);
}
