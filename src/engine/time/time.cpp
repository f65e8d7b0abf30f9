#include "engine/time/time.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"

namespace engine {

TimeState& Time::State() { return World::Current().GetTime(); }
float Time::TimeScale() { return State().timeScale; }
void Time::SetTimeScale(float scale) {
  // Negative or non-finite scales would run time backwards or poison every timer.
  State().timeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
}
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
  State().fixedDeltaTime = std::isfinite(seconds) ? std::clamp(seconds, 0.0001f, 1.0f) : 0.02f;
}
float Time::DeltaTime() {
  const TimeState& s = State();
  return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
double Time::GameTime() { return State().gameTime; }
double Time::RealTime() { return State().realTime; }
uint64_t Time::FrameCount() { return State().frameCount; }

}  // namespace engine
