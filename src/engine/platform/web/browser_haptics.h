#pragma once
// Haptics through the browser's vibration interface (navigator.vibrate) where the browser has
// one; elsewhere (desktop browsers, iOS) presets are only counted. Each preset vibrates for its
// rumble's length: the interface has no strength. Browser build only.
#include <cstddef>

#include "engine/services/haptics.h"

namespace engine {

class BrowserHapticsService final : public HapticsService {
 public:
  void Play(HapticPreset preset) override;

  size_t playCount = 0;
  size_t vibrated = 0;  // presets the browser accepted
};

}  // namespace engine
