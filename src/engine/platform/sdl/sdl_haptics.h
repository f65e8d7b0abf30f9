#pragma once
// Haptics on SDL's first haptic device that can rumble: each preset is one rumble of its own
// strength and length. Every preset played is also kept (as the recording backend keeps them),
// so runs without a device still show what would have been felt.
// Point the services table's haptics at it after Init().
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/services/haptics.h"

struct _SDL_Haptic;

namespace engine {

struct Rumble {
  float strength;     // 0..1
  uint32_t lengthMs;
};

// The feel of each preset: light taps are short and weak, failures long and strong.
[[nodiscard]] Rumble RumbleFor(HapticPreset preset);

class SdlHapticsService final : public HapticsService {
 public:
  static constexpr size_t kMaxKept = 1024;

  SdlHapticsService() = default;
  ~SdlHapticsService() override;

  // Opens the first device that can rumble; false when there is none (presets are then only kept).
  bool Init();
  void Shutdown();

  void Play(HapticPreset preset) override;

  std::vector<HapticPreset> played;
  size_t playCount = 0;

 private:
  _SDL_Haptic* m_Haptic = nullptr;
  bool m_SdlStarted = false;
  bool m_FailureLogged = false;
};

}  // namespace engine
