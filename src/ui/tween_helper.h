#pragma once
// Value tweens the tween engine has no shortcut for: the time scale and (with the UI canvas) a
// label's font size.
#include "engine/tween/tween.h"

namespace engine {
class Label;
class World;
}  // namespace engine

struct TweenHelper {
  // Tweens the time scale of `world`'s clock from its current value to endValue over `duration`
  // seconds with the engine's default settings; the caller may chain ease, loops and callbacks.
  static engine::Tween DOTimeScale(engine::World& world, float endValue, float duration);
  // Tweens a label's font size (canvas units); the tween's target is the label.
  static engine::Tween DoFontSize(engine::Label& target, float endValue, float duration);
};
