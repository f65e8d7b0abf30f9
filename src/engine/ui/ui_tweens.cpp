/*
 * Animates UI fields by giving the World's tween engine a getter and a setter for each. The
 * lambdas hold a raw pointer to the component, so a tween must not outlive it; naming the
 * component as target is what lets the engine find and kill the tween.
 */
#include "engine/ui/ui_tweens.h"

#include <cmath>

#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

TweenEngine& Engine(const Component& c) { return c.GetWorld().Tweens(); }

// The pointer the world's sweep kills tweens by when the component dies.
const void* TargetOf(const Component& c) { return static_cast<const void*>(&c); }

// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }

}  // namespace

// Snapping also rounds the last step, so an end of 10.4 comes to rest on 10.
Tween DOAnchorPos(RectTransform& rect, const glm::vec2& end, float duration, bool snapping) {
  RectTransform* p = &rect;
  return Engine(rect).To([p] { return p->AnchoredPosition; },
                     [p, snapping](glm::vec2 v) { p->AnchoredPosition = {Snap(v.x, snapping), Snap(v.y, snapping)}; },
                     end, duration, {.target = TargetOf(rect)});
}

// Writes x alone, leaving y free to be moved by something else meanwhile.
Tween DOAnchorPosX(RectTransform& rect, float x, float duration, bool snapping) {
  RectTransform* p = &rect;
  return Engine(rect).To([p] { return p->AnchoredPosition.x; },
                     [p, snapping](float v) { p->AnchoredPosition.x = Snap(v, snapping); }, x, duration,
                     {.target = TargetOf(rect)});
}

Tween DOFade(Graphic& graphic, float opacity, float duration) {
  Graphic* p = &graphic;
  return Engine(graphic).To([p] { return p->Opacity; }, [p](float v) { p->Opacity = v; }, opacity, duration,
                     {.target = TargetOf(graphic)});
}

Tween DOFontSize(Label& label, float fontSize, float duration) {
  Label* p = &label;
  return Engine(label).To([p] { return p->FontSize; }, [p](float v) { p->FontSize = v; }, fontSize, duration,
                     {.target = TargetOf(label)});
}

}  // namespace engine
