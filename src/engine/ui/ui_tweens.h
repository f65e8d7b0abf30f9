#pragma once
// Tween shortcuts for UI elements on their World's tween engine. Each tween's target is
// the component it animates, so destroying the element kills it and KillTweens(&element) /
// IsTweening(&element) find it. Scale pulses use DOScale on the element's Transform
// (engine/tween/transform_tweens.h).
#include <glm/glm.hpp>

#include "engine/tween/tween.h"

namespace engine {

class Graphic;
class Label;
class RectTransform;

// Anchored position (canvas units). With snapping, every step is rounded to whole units.
Tween DOAnchorPos(RectTransform& rect, const glm::vec2& anchoredPosition, float duration, bool snapping = false);
Tween DOAnchorPosX(RectTransform& rect, float x, float duration, bool snapping = false);
// Opacity of an image or label (multiplies its colour's alpha).
Tween DOFade(Graphic& graphic, float opacity, float duration);
// Font size of a label, canvas units.
Tween DOFontSize(Label& label, float fontSize, float duration);

}  // namespace engine
