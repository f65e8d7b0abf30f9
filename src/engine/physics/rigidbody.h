#pragma once
// A rigid body on a GameObject. Its colliders are the solid colliders on its object and on
// descendants that have no nearer Rigidbody of their own (a compound); trigger colliders there
// move with it and count as "having a body" for trigger events.
//
// Kinematic bodies follow their transform (or MovePosition) and push dynamic bodies with the
// velocity of that motion; they never sleep. (One without colliders touches nothing: it is not
// simulated and reports zero velocity, which keeps idle ragdoll bones cheap.) Dynamic bodies are moved by the simulation, which
// writes their pose into the transform after each step; moving the transform by code teleports
// them. Field changes (IsKinematic, UseGravity, Mass, Drag) take effect at the next physics step.
// Switching from kinematic to dynamic starts at rest unless a velocity is set.
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodySlot;
class BulletScene;
}  // namespace detail

enum class ForceMode {
  Force,           // newtons, applied over the next step
  Acceleration,    // m/s^2 over the next step, whatever the mass
  Impulse,         // newton-seconds, at once
  VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  // Serialized fields.
  float Mass = 1.0f;          // kg, > 0; spread over the colliders by their volume
  float Drag = 0.0f;          // linear damping rate, 1/s (velocity shrinks by e^-Drag per second)
  float AngularDrag = 0.05f;  // angular damping rate, 1/s
  bool UseGravity = true;
  bool IsKinematic = false;

  // World velocity, m/s. Setting it on a kinematic body is ignored (its motion is its transform's);
  // set it after switching a body to dynamic and it applies from the next step.
  [[nodiscard]] glm::vec3 Velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  void SetAngularVelocity(const glm::vec3& radiansPerSecond);

  // Moves the body to a world position / rotation at the next physics step: a kinematic body
  // travels there (pushing what is in the way), a dynamic one is placed there keeping its velocity.
  void MovePosition(const glm::vec3& worldPosition);
  void MoveRotation(const glm::quat& worldRotation);
  // Pushes a dynamic body through its centre of mass (ignored for kinematic bodies).
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

  [[nodiscard]] glm::vec3 Position() const;
  [[nodiscard]] glm::quat Rotation() const;
  [[nodiscard]] bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::BulletScene;
  friend class Ragdoll;
  // A dormant body (an idle ragdoll bone: kinematic, following its transform) stays out of the
  // simulation until it is woken, or until a collider switched on below it needs it.
  void SetDormant(bool dormant);

  detail::BodySlot* m_Slot = nullptr;  // owned by the PhysicsWorld while this body is enabled
  PhysicsWorld* m_Physics = nullptr;
  bool m_Live = false;     // between OnEnable and OnDisable
  bool m_Dormant = false;
  // Requests kept until the next step (or until the body exists in the simulation).
  std::optional<glm::vec3> m_PendingVelocity;
  std::optional<glm::vec3> m_PendingAngularVelocity;
  std::optional<glm::vec3> m_MovePosition;
  std::optional<glm::quat> m_MoveRotation;
  glm::vec3 m_PendingForce{0.0f};    // newtons
  glm::vec3 m_PendingImpulse{0.0f};  // newton-seconds
};
PP_COMPONENT_TYPE(Rigidbody);

}  // namespace engine
