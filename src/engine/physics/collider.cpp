/*
 * Registers and checks the collider fields, enters and removes colliders from the physics scene,
 * and turns local sizes into world-unit shapes. Each Describe takes absolute values, so mirrored
 * scales still give non-negative sizes.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/bullet_scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/serial/type_registry.h"

namespace engine {

PP_COMPONENT_TYPE(Collider) {
  t.Field("IsTrigger", &Collider::IsTrigger);
  t.Field("Center", &Collider::Center);
}

PP_COMPONENT_TYPE(BoxCollider) {
  t.Base<Collider>();
  t.Field("Size", &BoxCollider::Size);
  t.Check([](const BoxCollider& c) -> std::string {
    return glm::all(glm::greaterThanEqual(c.Size, glm::vec3(0.0f))) ? "" : "Size must not be negative";
  });
}

PP_COMPONENT_TYPE(SphereCollider) {
  t.Base<Collider>();
  t.Field("Radius", &SphereCollider::Radius);
  t.Check([](const SphereCollider& c) -> std::string { return c.Radius >= 0.0f ? "" : "Radius must not be negative"; });
}

PP_COMPONENT_TYPE(CapsuleCollider) {
  t.Base<Collider>();
  t.Field("Radius", &CapsuleCollider::Radius);
  t.Field("Height", &CapsuleCollider::Height);
  t.Field("Direction", &CapsuleCollider::Direction);
  t.Check([](const CapsuleCollider& c) -> std::string {
    if (!(c.Radius >= 0.0f) || !(c.Height >= 0.0f)) return "Radius and Height must not be negative";
    if (c.Direction < 0 || c.Direction > 2) return "Direction must be 0 (x), 1 (y) or 2 (z)";
    return "";
  });
}

Collider::~Collider() {
  // The slot points back at this component, so it must not outlive it.
  if (m_Physics && m_Slot) m_Physics->Scene().RemoveCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Of(GetWorld()).Scene().AddCollider(*this); }

void Collider::OnDisable() {
  if (m_Physics && m_Slot) m_Physics->Scene().RemoveCollider(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  // A collider without a slot or an owning body gives null.
  return m_Slot && m_Slot->owner ? m_Slot->owner->component : nullptr;
}

ShapeDesc BoxCollider::Describe(const glm::vec3& lossyScale) const {
  // Size (1, 2, 1) at scale (-2, 1, 1) gives half extents (1, 1, 0.5).
  return {ShapeDesc::Kind::Box, 0.5f * glm::abs(Size * lossyScale), 1};
}

ShapeDesc SphereCollider::Describe(const glm::vec3& lossyScale) const {
  const glm::vec3 s = glm::abs(lossyScale);
  // Unused size components and the axis stay constant, so equal spheres compare equal as
  // ShapeDesc.
  return {ShapeDesc::Kind::Sphere, glm::vec3(std::abs(Radius) * std::max({s.x, s.y, s.z}), 0.0f, 0.0f), 1};
}

ShapeDesc CapsuleCollider::Describe(const glm::vec3& lossyScale) const {
  // Code can set Direction to any value; clamping keeps the indexing of s in range.
  const int axis = std::clamp(Direction, 0, 2);
  const glm::vec3 s = glm::abs(lossyScale);
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float radius = std::abs(Radius) * across;
  const float length = std::abs(Height) * s[axis];
  // Height includes both caps, so two radii come off. Radius 0.5, height 2 along y gives a
  // straight part of 1; at scale (2, 1, 1) the radius becomes 1 and the straight part 0, leaving a
  // sphere.
  return {ShapeDesc::Kind::Capsule, glm::vec3(radius, std::max(length - 2.0f * radius, 0.0f), 0.0f), axis};
}

}  // namespace engine
