/*
 * Tweens a virtual camera's FieldOfView through a captured pointer, which is valid only while the
 * camera lives; the tween's target ties the two lifetimes together.
 */
#include "engine/camera/camera_tweens.h"

#include "engine/camera/virtual_camera.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_engine.h"

namespace engine {

Tween DOFieldOfView(VirtualCamera& camera, float fieldOfView, float duration) {
  VirtualCamera* p = &camera;
  return camera.GetWorld().Tweens().To([p] { return p->FieldOfView; }, [p](float v) { p->FieldOfView = v; }, fieldOfView,
                                      duration, {.target = static_cast<const void*>(static_cast<const Component*>(p))});
}

}  // namespace engine
