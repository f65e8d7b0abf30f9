/*
 * Places the object afresh from its parent's world position: a parent at (2, 0, 30) gives (1, 1,
 * 30).
 */
#include "gameplay/camera_position.h"

#include "engine/scene/transform.h"
#include "engine/serial/type_registry.h"

void CameraPosition::OnUpdate() {
  engine::Transform* parent = GetTransform().Parent();
  if (!parent) return;
  const glm::vec3 p = parent->Position();
  GetTransform().SetPosition({p.x * 0.5f, p.y + 1.0f, p.z});
}

PP_COMPONENT_TYPE(CameraPosition) {}
