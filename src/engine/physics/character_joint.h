#pragma once
// A ball-and-socket joint with limits, as ragdoll bones use: it ties the Rigidbody on this object
// to ConnectedBody (or to its current place in the world when ConnectedBody is empty).
//
// The joint is built from the bodies' poses at the moment both are in the simulation, and built
// again whenever either body is rebuilt (switched kinematic/dynamic, colliders changed), so the
// pose at that moment is the joint's rest pose. The limits are measured from that pose.
#include <glm/glm.hpp>

#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

namespace detail {
struct JointSlot;
class BulletScene;
}  // namespace detail

class CharacterJoint : public Component {
 public:
  ~CharacterJoint() override;

  // Serialized fields.
  Ref<Rigidbody> ConnectedBody;      // the parent bone; empty = fixed to the world
  glm::vec3 Anchor{0.0f};            // pivot in this object's local space
  glm::vec3 Axis{1.0f, 0.0f, 0.0f};  // twist axis in this object's local space
  float SwingLimit = 40.0f;          // degrees the twist axis may swing away from rest; >= 180 = free
  float TwistLimit = 30.0f;          // degrees of turn about the twist axis, each way; >= 180 = free
  bool EnableCollision = false;      // whether the two bodies still collide with each other

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::BulletScene;
  friend class Ragdoll;
  // A dormant joint (of an idle ragdoll, between two kinematic bones: it would hold nothing)
  // stays out of the simulation until it is woken.
  void SetDormant(bool dormant);

  detail::JointSlot* m_Slot = nullptr;
  PhysicsWorld* m_Physics = nullptr;
  bool m_Live = false;  // between OnEnable and OnDisable
  bool m_Dormant = false;
};
PP_COMPONENT_TYPE(CharacterJoint);

}  // namespace engine
