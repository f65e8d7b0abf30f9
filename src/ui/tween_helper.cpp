#include "ui/tween_helper.h"

#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/ui_tweens.h"

namespace {
// One getter and one setter shared by every time-scale tween.
float GetTimeScale() { return engine::Time::TimeScale(); }
void SetTimeScale(float v) { engine::Time::SetTimeScale(v); }
}  // namespace

engine::Tween TweenHelper::DOTimeScale(float endValue, float duration) {
  return engine::World::Current().Tweens().To(&GetTimeScale, &SetTimeScale, endValue, duration);
}

engine::Tween TweenHelper::DoFontSize(engine::Label& target, float endValue, float duration) {
  return engine::DOFontSize(target, endValue, duration);
}
