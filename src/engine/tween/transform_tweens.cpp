/*
 * Builds each shortcut from a getter, a setter, an end value and a duration, and hands them to the
 * tween engine of the World the object lives in. The lambdas hold a raw pointer to the transform
 * or renderer, so the tween must not run after that object is gone; passing the same pointer as
 * target is what links the two.
 */
#include "engine/tween/transform_tweens.h"

#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {
TweenEngine& Engine(Transform& t) { return t.Object().GetWorld().Tweens(); }
TweenEngine& Engine(MeshRenderer& r) { return r.GetWorld().Tweens(); }
}  // namespace

Tween DOMoveY(Transform& t, float worldY, float duration) {
  Transform* p = &t;
  return Engine(t).To([p] { return p->Position().y; },
                     [p](float y) {
                       // The position is read again on each call and only y replaced, so x and z
                       // changes made elsewhere between steps survive.
                       glm::vec3 pos = p->Position();
                       pos.y = y;
                       p->SetPosition(pos);
                     },
                     worldY, duration, {.target = p});
}

Tween DOLocalMove(Transform& t, const glm::vec3& local, float duration) {
  Transform* p = &t;
  // This setter writes all three components, so it overwrites what other code did to any axis
  // since the last step.
  return Engine(t).To([p] { return p->LocalPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); }, local, duration,
                     {.target = p});
}

Tween DOLocalMoveZ(Transform& t, float localZ, float duration) {
  Transform* p = &t;
  return Engine(t).To([p] { return p->LocalPosition().z; },
                     [p](float z) {
                       glm::vec3 pos = p->LocalPosition();
                       pos.z = z;
                       p->SetLocalPosition(pos);
                     },
                     localZ, duration, {.target = p});
}

Tween DOScale(Transform& t, const glm::vec3& scale, float duration) {
  Transform* p = &t;
  return Engine(t).To([p] { return p->LocalScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, scale, duration, {.target = p});
}

Tween DOFade(MeshRenderer& r, float alpha, float duration) {
  MeshRenderer* p = &r;
  return Engine(r).To([p] { return p->Color.a; }, [p](float a) { p->Color.a = a; }, alpha, duration, {.target = p});
}


}  // namespace engine
