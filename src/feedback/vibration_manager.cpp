/*
 * Each public operation pairs a moment name with a preset and hands both to Play, which checks the
 * player's setting, plays the preset and then reports it to the trace and the debug log. One
 * registered manager serves all callers: Instance creates it on demand, OnCreate registers it and
 * OnDestroy clears the registration.
 */
#include "feedback/vibration_manager.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/services/trace.h"
#include "shared/registry.h"

using engine::HapticPreset;

VibrationManager* VibrationManager::Instance(engine::World& world) {
  if (!m_instance) {
    engine::GameObject* obj = world.CreateObject("VibrationManager");
    obj->AddComponent<VibrationManager>();  // its OnCreate registers it
  }
  return m_instance;
}

void VibrationManager::OnCreate() {
  // A second manager destroys its whole object, not just this component, and the first stays
  // registered.
  if (m_instance) {
    GetWorld().Destroy(&Object());
    return;
  }
  m_instance = this;
  // Surviving scene loads keeps the registration valid and preserves the debug switch between
  // scenes.
  GetWorld().DontDestroyOnLoad(&Object());
}

void VibrationManager::OnDestroy() {
  // A rejected duplicate passes through here too; the comparison keeps it from clearing the
  // registration of the manager that stays.
  if (m_instance == this) m_instance = nullptr;
}

void VibrationManager::Play(const char* moment, HapticPreset preset) {
  if (!Registry::VibrationEnabled()) return;
  const engine::Services& services = GetWorld().Services();
  services.haptics->Play(preset);
  // The trace is checked first, so the field list is built only when an event can be written.
  if (services.trace->IsOpen()) services.trace->Event("haptic", {{"moment", moment}, {"preset", engine::ToString(preset)}});
  // With debugging on, VibrateThrow logs "VibrateThrow-SoftImpact".
  if (m_DebugEnabled) engine::Log::Infof("{}-{}", moment, engine::ToString(preset));
}

// The moment text repeats the method name and ends up in traces and logs, so a rename has to
// change both.
void VibrationManager::VibrateSteps() { Play("VibrateSteps", HapticPreset::LightImpact); }
void VibrationManager::VibrateConfetti() { Play("VibrateConfetti", HapticPreset::HeavyImpact); }
void VibrationManager::VibrateCollectCoin() { Play("VibrateCollectCoin", HapticPreset::HeavyImpact); }
void VibrationManager::VibrateThrow() { Play("VibrateThrow", HapticPreset::SoftImpact); }
void VibrationManager::VibrateStuck() { Play("VibrateStuck", HapticPreset::HeavyImpact); }
void VibrationManager::VibrateLevelPass() { Play("VibrateLevelPass", HapticPreset::Success); }
void VibrationManager::VibrateLevelFail() { Play("VibrateLevelFail", HapticPreset::Failure); }
void VibrationManager::HapticHeartProgress() { Play("HapticHeartProgress", HapticPreset::SoftImpact); }
void VibrationManager::HapticCollectHeart() { Play("HapticCollectHeart", HapticPreset::MediumImpact); }
void VibrationManager::HapticDestroyHeart() { Play("HapticDestroyHeart", HapticPreset::HeavyImpact); }
void VibrationManager::HapticSlap() { Play("HapticSlap", HapticPreset::RigidImpact); }

// These strings are the names by which the operations can be called, so changing one breaks
// callers that use the old name.
PP_COMPONENT_TYPE(VibrationManager) {
  t.Method("VibrateSteps", &VibrationManager::VibrateSteps);
  t.Method("VibrateConfetti", &VibrationManager::VibrateConfetti);
  t.Method("VibrateCollectCoin", &VibrationManager::VibrateCollectCoin);
  t.Method("VibrateThrow", &VibrationManager::VibrateThrow);
  t.Method("VibrateStuck", &VibrationManager::VibrateStuck);
  t.Method("VibrateLevelPass", &VibrationManager::VibrateLevelPass);
  t.Method("VibrateLevelFail", &VibrationManager::VibrateLevelFail);
  t.Method("HapticHeartProgress", &VibrationManager::HapticHeartProgress);
  t.Method("HapticCollectHeart", &VibrationManager::HapticCollectHeart);
  t.Method("HapticDestroyHeart", &VibrationManager::HapticDestroyHeart);
  t.Method("HapticSlap", &VibrationManager::HapticSlap);
}
