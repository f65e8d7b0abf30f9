#pragma once
// The haptics library as the game sees it: play one preset, fire-and-forget. Devices without
// haptics support are the backend's concern, not the caller's.
//
// The services table holds the game's backend: headless runs and tests keep a recording one; the
// SDL build points the table at one that drives the device. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

enum class HapticPreset {
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
  Success,
  Failure,
  Warning,
  Selection,
};

// The member name ("SoftImpact").
[[nodiscard]] std::string_view ToString(HapticPreset preset);

class HapticsService {
 public:
  HapticsService() = default;
  HapticsService(const HapticsService&) = delete;
  HapticsService& operator=(const HapticsService&) = delete;
  virtual ~HapticsService() = default;

  virtual void Play(HapticPreset preset) = 0;
};

// Keeps every preset played, in order. The list is capped (oldest dropped) so an endless
// headless run stays bounded; `playCount` counts them all.
class RecordingHapticsService final : public HapticsService {
 public:
  static constexpr size_t kMaxKept = 1024;
  std::vector<HapticPreset> played;
  size_t playCount = 0;

  void Play(HapticPreset preset) override;
};

}  // namespace engine
