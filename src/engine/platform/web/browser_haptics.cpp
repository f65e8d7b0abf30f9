#include "engine/platform/web/browser_haptics.h"

#include <emscripten.h>

#include "engine/platform/sdl/sdl_haptics.h"

namespace engine {

void BrowserHapticsService::Play(HapticPreset preset) {
  ++playCount;
  const int accepted = EM_ASM_INT({
    try {
      return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' && navigator.vibrate($0) ? 1 : 0;
    } catch (e) {
      return 0;  // a browser that refuses (no user gesture yet, a policy): silently nothing
    }
  }, static_cast<int>(RumbleFor(preset).lengthMs));
  if (accepted) ++vibrated;
}

}  // namespace engine
