#pragma once
// The game clock: what one World's frames advance and its components read through
// GetWorld().GetTime(). All values in seconds; "game time" is scaled by the time scale, "real
// time" is not. Inside OnFixedStep, DeltaTime() is the fixed step.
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

  [[nodiscard]] float TimeScale() const { return timeScale; }
  // Negative scales become 0 and non-finite ones 1: time never runs backwards or poisons timers.
  void SetTimeScale(float scale);
  [[nodiscard]] float FixedDeltaTime() const { return fixedDeltaTime; }
  // Kept within 0.0001..1 s; a non-finite step becomes the default 0.02 s.
  void SetFixedDeltaTime(float seconds);
  // This frame's scaled step, or the fixed step inside OnFixedStep.
  [[nodiscard]] float DeltaTime() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
  [[nodiscard]] float UnscaledDeltaTime() const { return unscaledDeltaTime; }
  [[nodiscard]] double GameTime() const { return gameTime; }
  [[nodiscard]] uint64_t FrameCount() const { return frameCount; }
};

}  // namespace engine
