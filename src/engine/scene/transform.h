#pragma once
// Position, rotation and scale of a GameObject relative to its parent, in world units (metres),
// with the parent/child hierarchy. The world matrix is cached and recomputed on demand.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object_heap.h"

namespace engine {

class GameObject;
class Transform;

// A transform's children, in order, kept in the object heap with their objects.
using ChildList = std::vector<Transform*, ObjectAllocator<Transform*>>;

class Transform {
 public:
  explicit Transform(GameObject& owner) : m_Object(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] GameObject& Object() const { return *m_Object; }

  [[nodiscard]] const glm::vec3& LocalPosition() const { return m_LocalPosition; }
  [[nodiscard]] const glm::quat& LocalRotation() const { return m_LocalRotation; }
  [[nodiscard]] const glm::vec3& LocalScale() const { return m_LocalScale; }
  // Inline: animation sets a dozen bones per character every frame. A dirty transform's
  // descendants are dirty already, so only a clean one has to mark its subtree.
  void SetLocalPosition(const glm::vec3& p) {
    m_LocalPosition = p;
    if (!m_Dirty) MarkDirty();
  }
  void SetLocalRotation(const glm::quat& q) {
    m_LocalRotation = q;
    if (!m_Dirty) MarkDirty();
  }
  void SetLocalScale(const glm::vec3& s) {
    m_LocalScale = s;
    if (!m_Dirty) MarkDirty();
  }
  // Degrees, in the order and sense of engine/core/euler.h.
  void SetLocalEulerAngles(const glm::vec3& degrees);

  [[nodiscard]] glm::vec3 Position() const;
  [[nodiscard]] glm::quat Rotation() const;
  [[nodiscard]] glm::vec3 LossyScale() const;
  void SetPosition(const glm::vec3& world);
  void SetRotation(const glm::quat& world);
  void Translate(const glm::vec3& worldDelta) { SetPosition(Position() + worldDelta); }

  [[nodiscard]] glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  [[nodiscard]] glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  [[nodiscard]] glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
  // Turns the object so that its +z axis points along `dir` (world), keeping world up.
  void SetForward(const glm::vec3& dir);
  void LookAt(const glm::vec3& worldPoint) { SetForward(worldPoint - Position()); }

  [[nodiscard]] const glm::mat4& LocalToWorld() const;
  // The inverse of LocalToWorld, cached with it (moving objects under a still parent is common).
  [[nodiscard]] const glm::mat4& WorldToLocal() const;
  [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& local) const;
  // Changes every time the cached world matrix goes stale (its own or an ancestor's position,
  // rotation, scale or parent was set). Taken while the matrix is current (WorldCurrent, as after
  // LocalToWorld or TransformPoint), it stays the same exactly as long as the world pose does, so
  // whatever was made from the pose then is still valid. It may change without the pose changing.
  [[nodiscard]] uint32_t PoseVersion() const { return m_PoseVersion; }
  [[nodiscard]] bool WorldCurrent() const { return !m_Dirty; }
  [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

  // Hierarchy. With keepWorld the object keeps its world position, rotation and scale.
  void SetParent(Transform* parent, bool keepWorld = true);
  [[nodiscard]] Transform* Parent() const { return m_Parent; }
  [[nodiscard]] int ChildCount() const { return static_cast<int>(m_Children.size()); }
  [[nodiscard]] Transform* GetChild(int index) const;
  [[nodiscard]] const ChildList& Children() const { return m_Children; }
  // Room for `count` children, so that attaching them later (in play) allocates nothing.
  void ReserveChildren(size_t count) { m_Children.reserve(count); }
  // Finds a descendant by a slash-separated path of names ("Body/Head"); nullptr if absent.
  [[nodiscard]] Transform* Find(std::string_view path) const;
  [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;
  [[nodiscard]] Transform& Root();

 private:
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  // The links and the dirty flag first, beside each other: marking a subtree dirty reads them
  // alone (the matrices are two cache lines further on).
  GameObject* m_Object;
  Transform* m_Parent = nullptr;
  ChildList m_Children;
  mutable bool m_Dirty = true;
  mutable bool m_InverseValid = false;  // m_WorldInverse is the inverse of the current m_World
  uint32_t m_PoseVersion = 0;           // bumped by MarkDirty
  glm::vec3 m_LocalPosition{0.0f};
  glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_LocalScale{1.0f};
  // Left unset when made: they are read only through LocalToWorld and WorldToLocal, which fill
  // them first (a new transform is dirty and has no valid inverse), and a level makes thousands.
  mutable glm::mat4 m_World;
  mutable glm::mat4 m_WorldInverse;
};

}  // namespace engine
