/*
 * Builds a tween for a world's time scale and forwards font-size tweens to the engine; the
 * time-scale lambdas hold a raw pointer to the clock, which must stay valid while the tween runs.
 */
#include "ui/tween_helper.h"

#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/ui_tweens.h"

engine::Tween TweenHelper::DOTimeScale(engine::World& world, float endValue, float duration) {
  engine::TimeState* time = &world.GetTime();
  return world.Tweens().To([time] { return time->TimeScale(); }, [time](float v) { time->SetTimeScale(v); }, endValue,
                           duration);
}

engine::Tween TweenHelper::DoFontSize(engine::Label& target, float endValue, float duration) {
  return engine::DOFontSize(target, endValue, duration);
}
