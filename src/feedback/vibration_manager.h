#pragma once
// The game's single entry point for haptic feedback: one operation per moment to be felt. Each
// plays its preset only while the vibration setting (Registry::VibrationEnabled) is on, read at
// every call; with it off nothing is played, traced or logged.
//
//   moment               preset          moment               preset
//   VibrateSteps         LightImpact     VibrateLevelFail     Failure
//   VibrateConfetti      HeavyImpact     HapticHeartProgress  SoftImpact
//   VibrateCollectCoin   HeavyImpact     HapticCollectHeart   MediumImpact
//   VibrateThrow         SoftImpact      HapticDestroyHeart   HeavyImpact
//   VibrateStuck         HeavyImpact     HapticSlap           RigidImpact
//   VibrateLevelPass     Success
//
// Every preset played is traced as {"ev":"haptic","moment":"VibrateThrow","preset":"SoftImpact"}.
// The manager lives on an object of its own ("VibrationManager") that survives scene loads,
// created by the first use of Instance(world); callers always go through Instance.
#include "engine/scene/component.h"
#include "engine/services/haptics.h"

class VibrationManager : public engine::Component {
 public:
  // The registered manager; creates the "VibrationManager" object in `world` first when there is
  // none.
  [[nodiscard]] static VibrationManager* Instance(engine::World& world);

  void VibrateSteps();
  void VibrateConfetti();
  void VibrateCollectCoin();
  void VibrateThrow();
  void VibrateStuck();
  void VibrateLevelPass();
  void VibrateLevelFail();
  void HapticHeartProgress();
  void HapticCollectHeart();
  void HapticDestroyHeart();
  void HapticSlap();

  // When on, every preset played also writes "<moment>-<preset>" as an info line.
  [[nodiscard]] bool DebugEnabled() const { return m_DebugEnabled; }
  void SetDebugEnabled(bool enabled) { m_DebugEnabled = enabled; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Play(const char* moment, engine::HapticPreset preset);

  static inline VibrationManager* m_instance = nullptr;
  bool m_DebugEnabled = false;
};
PP_COMPONENT_TYPE(VibrationManager);
