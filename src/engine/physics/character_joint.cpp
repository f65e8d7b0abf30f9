/*
 * Registers the joint's serialized fields and keeps its place in the physics scene in step with
 * two flags, live and dormant. OnEnable and SetDormant add the joint only when it is live and not
 * dormant. OnDisable, SetDormant and the destructor remove it if it holds a slot.
 */
#include "engine/physics/character_joint.h"

#include "engine/physics/internal/bullet_scene.h"
#include "engine/physics/physics_world.h"
#include "engine/serial/type_registry.h"

namespace engine {

PP_COMPONENT_TYPE(CharacterJoint) {
  t.Field("ConnectedBody", &CharacterJoint::ConnectedBody);
  t.Field("Anchor", &CharacterJoint::Anchor);
  t.Field("Axis", &CharacterJoint::Axis);
  t.Field("SwingLimit", &CharacterJoint::SwingLimit);
  t.Field("TwistLimit", &CharacterJoint::TwistLimit);
  t.Field("EnableCollision", &CharacterJoint::EnableCollision);
  t.Check([](const CharacterJoint& j) -> std::string {
    // Negating >= also rejects NaN, which a plain < 0 test would let through.
    if (!(j.SwingLimit >= 0.0f) || !(j.TwistLimit >= 0.0f)) return "SwingLimit and TwistLimit must not be negative";
    return "";
  });
}

CharacterJoint::~CharacterJoint() {
  if (m_Physics && m_Slot) m_Physics->Scene().RemoveJoint(*this);
}

void CharacterJoint::OnEnable() {
  m_Live = true;
  if (!m_Dormant) PhysicsWorld::Of(GetWorld()).Scene().AddJoint(*this);
}

void CharacterJoint::OnDisable() {
  m_Live = false;
  if (m_Physics && m_Slot) m_Physics->Scene().RemoveJoint(*this);
}

void CharacterJoint::SetDormant(bool dormant) {
  m_Dormant = dormant;
  // The flag is already stored, so a later OnEnable honours it.
  if (!m_Live) return;
  if (dormant && m_Physics && m_Slot)
    m_Physics->Scene().RemoveJoint(*this);
  else if (!dormant && !m_Slot)
    PhysicsWorld::Of(GetWorld()).Scene().AddJoint(*this);
}

}  // namespace engine
