#pragma once
// A ragdoll: the Rigidbodies on this object and its descendants (the bones, joined by
// CharacterJoints). While inactive the bones are kinematic and follow their transforms (the
// animation); SetRagdollActive(true) makes them dynamic so the body collapses under physics.
// An idle ragdoll costs the physics nothing: its kinematic bones and the joints between them stay
// out of the simulation (a bone joins it when a collider below it is switched on) until the
// ragdoll collapses. Bones are switched between kinematic and dynamic through this component.
//
// The authored pose (each bone's local position, rotation and scale, and which colliders under
// this object are switched on) is captured when the component is created; call
// CaptureAuthoredPose again after building or changing the skeleton by code.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class Ragdoll : public Component {
 public:
  void OnCreate() override;

  void CaptureAuthoredPose();
  // true: every bone dynamic, starting at rest; false: every bone kinematic, following its transform.
  void SetRagdollActive(bool active);
  [[nodiscard]] bool IsRagdollActive() const { return m_Active; }
  // Switches every collider under this object (as captured with the pose) on or off.
  void SetCollidersEnabled(bool enabled);
  // Every bone back to its authored local pose, kinematic and at rest; colliders switched on or
  // off as authored.
  void ResetToAuthored();

  [[nodiscard]] int BoneCount() const { return static_cast<int>(m_Bones.size()); }
  // Largest linear speed of any bone, m/s (0 when none is dynamic).
  [[nodiscard]] float MaxBoneSpeed() const;

 private:
  struct Bone {
    Ref<Rigidbody> body;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
  };
  struct ColliderState {
    Ref<Collider> collider;
    bool enabled = true;
  };
  struct Captured {
    std::vector<Bone> bones;
    std::vector<ColliderState> colliders;
    std::vector<Ref<CharacterJoint>> joints;
    // The parts the bones' and joints' Refs name, as the walk found them (a capture sets their
    // dormancy without looking each Ref up again).
    std::vector<Rigidbody*> bodies;
    std::vector<CharacterJoint*> jointParts;
    std::vector<GameObject*> walk;  // the capture's own stack of objects still to visit
  };
  // Kinematic bones and the joints between them leave the simulation while idle.
  void UpdateDormancy();
  // `bodyOf` and `jointOf` give the live part of each element of `bodies` and `joints` (null: gone).
  template <typename Bodies, typename BodyOf, typename Joints, typename JointOf>
  void SetDormancy(const Bodies& bodies, BodyOf bodyOf, const Joints& joints, JointOf jointOf) const;
  static void Capture(GameObject& root, const HandleTable& handles, Captured& out);

  // Keeps `captured`'s lists in m_Parts, one block for the three (a level builds hundreds of
  // ragdolls: one allocation each instead of three).
  void Keep(const Captured& captured);

  std::unique_ptr<std::byte[]> m_Parts;  // the bones, then the colliders, then the joints
  std::span<Bone> m_Bones;
  std::span<ColliderState> m_Colliders;
  std::span<Ref<CharacterJoint>> m_Joints;
  bool m_Active = false;
  bool m_Captured = false;
};
PP_COMPONENT_TYPE(Ragdoll);

}  // namespace engine
