#pragma once
// A one-shot timer: calls a function once after n seconds of game time (scaled by the time
// scale, so it waits longer in slow motion), or of real time. It fires in the frame's tween
// phase of the first frame at or past its due time. It runs on the given World's tween engine:
// an owner (any pointer used as a tween target, such as a component) cancels it when
// the owner dies or when KillTweens(owner) is called; without an owner it lives until it fires
// or is cancelled, whatever happens to the object that started it.
//
//   OneShotTimer::Register(GetWorld(), 2.0f, [] { CameraManager::Instance()->ChangeCamera(CameraType::MainCam); });
#include <functional>

#include "engine/tween/tween.h"

namespace engine {

class World;

struct OneShotTimerOptions {
  bool realTime = false;
  const void* owner = nullptr;
};

class OneShotTimer {
 public:
  OneShotTimer() = default;
  // `seconds` <= 0 fires in the next tween phase.
  static OneShotTimer Register(World& world, float seconds, std::function<void()> onComplete, OneShotTimerOptions options = {});

  // Stops it without firing. Safe on a fired or empty timer.
  void Cancel() const { m_Tween.Kill(false); }
  // Not yet fired or cancelled.
  [[nodiscard]] bool IsActive() const { return m_Tween.IsActive(); }

 private:
  explicit OneShotTimer(Tween t) : m_Tween(t) {}
  Tween m_Tween;
};

}  // namespace engine
