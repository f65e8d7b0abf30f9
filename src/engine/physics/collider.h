#pragma once
// Collision shapes. A collider belongs to the nearest enabled Rigidbody on its object or an
// ancestor; without one it is static. It takes part while the component is enabled and its
// object is active in the hierarchy (Component::SetEnabled switches it off and on).
//
// Sizes are in the object's local units: the transform's lossy scale applies (a sphere takes the
// largest axis, a capsule's radius the larger of its two cross axes). Center is a local offset.
// Changes to any field, to the scale, the layer or the parent take effect at the next physics
// step or query.
#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderSlot;
class BulletScene;
}  // namespace detail

// A collider's shape in world units (after scale), as the physics world builds it.
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  glm::vec3 size{0.0f};  // box: half extents; sphere: x = radius; capsule: x = radius, y = straight part length
  int axis = 1;          // capsule axis: 0 = x, 1 = y, 2 = z
  friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

class Collider : public Component {
 public:
  ~Collider() override;

  // Serialized fields.
  bool IsTrigger = false;      // reports overlaps, never pushes
  glm::vec3 Center{0.0f};      // local offset of the shape's centre

  // The body this collider belongs to as of the last physics sync (null when static).
  [[nodiscard]] Rigidbody* AttachedRigidbody() const;
  // True while the collider takes part in the physics world.
  [[nodiscard]] bool IsInWorld() const { return m_Slot != nullptr; }

  // The shape for a transform of the given lossy scale.
  [[nodiscard]] virtual ShapeDesc Describe(const glm::vec3& lossyScale) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;

 private:
  friend class detail::BulletScene;
  detail::ColliderSlot* m_Slot = nullptr;  // owned by the PhysicsWorld while in the world
  PhysicsWorld* m_Physics = nullptr;
};
PP_COMPONENT_TYPE(Collider);

class BoxCollider : public Collider {
 public:
  glm::vec3 Size{1.0f};  // full edge lengths, local units
  [[nodiscard]] ShapeDesc Describe(const glm::vec3& lossyScale) const override;
};
PP_COMPONENT_TYPE(BoxCollider);

class SphereCollider : public Collider {
 public:
  float Radius = 0.5f;
  [[nodiscard]] ShapeDesc Describe(const glm::vec3& lossyScale) const override;
};
PP_COMPONENT_TYPE(SphereCollider);

class CapsuleCollider : public Collider {
 public:
  float Radius = 0.5f;
  float Height = 2.0f;  // end to end, caps included
  int Direction = 1;    // axis: 0 = x, 1 = y, 2 = z
  [[nodiscard]] ShapeDesc Describe(const glm::vec3& lossyScale) const override;
};
PP_COMPONENT_TYPE(CapsuleCollider);

}  // namespace engine
