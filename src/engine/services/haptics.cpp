/*
 * Gives each haptic preset its printable name, and records plays in memory instead of driving a
 * device.
 */
#include "engine/services/haptics.h"

namespace engine {

std::string_view ToString(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::LightImpact: return "LightImpact";
    case HapticPreset::MediumImpact: return "MediumImpact";
    case HapticPreset::HeavyImpact: return "HeavyImpact";
    case HapticPreset::RigidImpact: return "RigidImpact";
    case HapticPreset::SoftImpact: return "SoftImpact";
    case HapticPreset::Success: return "Success";
    case HapticPreset::Failure: return "Failure";
    case HapticPreset::Warning: return "Warning";
    case HapticPreset::Selection: return "Selection";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Unknown";
}

void RecordingHapticsService::Play(HapticPreset preset) {
  ++playCount;
  // Room is made before the push, so the 1025th play erases the first.
  if (played.size() >= kMaxKept) played.erase(played.begin());
  played.push_back(preset);
}

}  // namespace engine
