#include "engine/camera/one_shot_timer.h"

#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"

namespace engine {

OneShotTimer OneShotTimer::Register(World& world, float seconds, std::function<void()> onComplete, OneShotTimerOptions options) {
  // An empty tween of a value nobody reads: the engine already does delays, time scale,
  // pausing and kill-by-owner, and callbacks that start or kill tweens are safe there.
  Tween t = world.Tweens().To([] { return 0.0f; }, [](float) {}, 1.0f, seconds > 0.0f ? seconds : 0.0f,
                                         {.ease = Ease::Linear,
                                          .unscaled = options.realTime,
                                          .target = options.owner,
                                          .onComplete = std::move(onComplete)});
  return OneShotTimer(t);
}

}  // namespace engine
