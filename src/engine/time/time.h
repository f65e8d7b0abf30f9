#pragma once
// Game time of the current World. All values in seconds; "game time" is scaled by the time
// scale, "real time" is not. Inside OnFixedStep, DeltaTime() is the fixed step.
#include <cstdint>

namespace engine {

struct TimeState {
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;      // seconds of game time per physics step
  float maximumDeltaTime = 1.0f / 3.0f;  // cap on one frame's real step
  int maxPhysicsStepsPerFrame = 8;
  float deltaTime = 0.0f;            // this frame, scaled
  float unscaledDeltaTime = 0.0f;    // this frame, real
  double gameTime = 0.0;             // scaled since start
  double realTime = 0.0;
  double fixedTime = 0.0;            // game time of the last physics step
  double physicsAccumulator = 0.0;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  [[nodiscard]] static float TimeScale();
  static void SetTimeScale(float scale);
  [[nodiscard]] static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  [[nodiscard]] static float DeltaTime();
  [[nodiscard]] static float UnscaledDeltaTime();
  [[nodiscard]] static double GameTime();
  [[nodiscard]] static double RealTime();
  [[nodiscard]] static uint64_t FrameCount();
  [[nodiscard]] static TimeState& State();
};

}  // namespace engine
