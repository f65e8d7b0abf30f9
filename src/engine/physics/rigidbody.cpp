/*
 * Keeps what game code asks of a body until the simulation can take it. The velocity setters write
 * straight to the Bullet body while it is simulated and up to date, and otherwise store a pending
 * request, as the moves and forces always are. Enabling, disabling and dormancy add the body to
 * the world's scene or take it out, with m_Slot as the test for whether it is there.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/internal/bullet_scene.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/serial/type_registry.h"

namespace engine {

PP_COMPONENT_TYPE(Rigidbody) {
  t.Field("Mass", &Rigidbody::Mass);
  t.Field("Drag", &Rigidbody::Drag);
  t.Field("AngularDrag", &Rigidbody::AngularDrag);
  t.Field("UseGravity", &Rigidbody::UseGravity);
  t.Field("IsKinematic", &Rigidbody::IsKinematic);
  t.Check([](const Rigidbody& r) -> std::string {
    // The negated comparison also rejects NaN, for which every comparison is false.
    if (!(r.Mass > 0.0f)) return "Mass must be greater than 0";
    if (!(r.Drag >= 0.0f) || !(r.AngularDrag >= 0.0f)) return "Drag and AngularDrag must not be negative";
    return "";
  });
}

Rigidbody::~Rigidbody() {
  if (m_Physics && m_Slot) m_Physics->Scene().RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  m_Live = true;
  if (!m_Dormant) PhysicsWorld::Of(GetWorld()).Scene().AddBody(*this);
}

void Rigidbody::OnDisable() {
  m_Live = false;
  if (m_Physics && m_Slot) m_Physics->Scene().RemoveBody(*this);
}

void Rigidbody::SetDormant(bool dormant) {
  m_Dormant = dormant;
  // While disabled only the flag is stored; OnEnable reads it and leaves a dormant body out of the
  // scene.
  if (!m_Live) return;
  if (dormant && m_Physics && m_Slot)
    m_Physics->Scene().RemoveBody(*this);
  else if (!dormant && !m_Slot)
    PhysicsWorld::Of(GetWorld()).Scene().AddBody(*this);
}

namespace {
// The simulation's body, when it exists and already is what the fields ask for.
btRigidBody* LiveDynamic(const detail::BodySlot* s, const Rigidbody& r) {
  // Both kinematic flags are tested because the field can change before the slot follows it; until
  // then a velocity has to wait as pending.
  if (!s || !s->inWorld || s->dirty || s->kinematic || r.IsKinematic) return nullptr;
  return s->rb.get();
}
}  // namespace

glm::vec3 Rigidbody::Velocity() const {
  // A waiting request wins, so a caller reads back what it just set.
  if (m_PendingVelocity) return *m_PendingVelocity;
  return m_Slot ? detail::BulletScene::BodyVelocity(*m_Slot) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (IsKinematic) return;
  if (btRigidBody* rb = LiveDynamic(m_Slot, *this)) {
    rb->setLinearVelocity(detail::ToBt(velocity));
    // Bullet does not integrate a sleeping body, so without this the new velocity would not move
    // it.
    rb->activate(true);
    // An older request left here would still be what Velocity reports.
    m_PendingVelocity.reset();
  } else {
    m_PendingVelocity = velocity;
  }
}

void Rigidbody::SetAngularVelocity(const glm::vec3& radiansPerSecond) {
  if (IsKinematic) return;
  if (btRigidBody* rb = LiveDynamic(m_Slot, *this)) {
    rb->setAngularVelocity(detail::ToBt(radiansPerSecond));
    rb->activate(true);
    m_PendingAngularVelocity.reset();
  } else {
    m_PendingAngularVelocity = radiansPerSecond;
  }
}

void Rigidbody::MovePosition(const glm::vec3& worldPosition) { m_MovePosition = worldPosition; }
void Rigidbody::MoveRotation(const glm::quat& worldRotation) { m_MoveRotation = worldRotation; }

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (IsKinematic) return;
  const float mass = Mass > 0.0f ? Mass : 1e-3f;
  switch (mode) {
    case ForceMode::Force:
      m_PendingForce += force;
      break;
    case ForceMode::Acceleration:
      // Mass is applied at the time of the call, which reduces four modes to two sums: at mass 2,
      // an Acceleration of 3 adds 6 newtons, and a VelocityChange of 3 adds 6 newton-seconds.
      m_PendingForce += force * mass;
      break;
    case ForceMode::Impulse:
      m_PendingImpulse += force;
      break;
    case ForceMode::VelocityChange:
      m_PendingImpulse += force * mass;
      break;
  }
}

glm::vec3 Rigidbody::Position() const { return GetTransform().Position(); }
glm::quat Rigidbody::Rotation() const { return GetTransform().Rotation(); }

bool Rigidbody::IsSleeping() const {
  return m_Slot && m_Slot->inWorld && !m_Slot->kinematic && !m_Slot->rb->isActive();
}

}  // namespace engine
