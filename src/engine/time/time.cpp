/*
 * Sanitizes the time scale and the physics step, testing for non-finite input first because
 * std::clamp would let NaN through.
 */
#include "engine/time/time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void TimeState::SetTimeScale(float scale) { timeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f; }

void TimeState::SetFixedDeltaTime(float seconds) {
  fixedDeltaTime = std::isfinite(seconds) ? std::clamp(seconds, 0.0001f, 1.0f) : 0.02f;
}

}  // namespace engine
