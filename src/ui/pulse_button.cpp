/*
 * Starts a button's endless pulse from a known scale; the kill comes first so that repeated calls
 * do not stack tweens on one transform.
 */
#include "ui/pulse_button.h"

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/rect_transform.h"

void PulseButton(engine::RectTransform& button) {
  engine::Transform& t = button.GetTransform();
  button.GetWorld().Tweens().Kill(&t);
  t.SetLocalScale(glm::vec3(1.0f));
  engine::DOScale(t, glm::vec3(1.2f), 0.9f).SetLoops(-1, engine::LoopType::Yoyo);
}
