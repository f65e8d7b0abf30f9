/*
 * Stores each pose as local position, rotation and scale, and derives the world matrix and its
 * inverse lazily. Setters mark the subtree dirty; the next read of a matrix rebuilds it through
 * the parent chain. World-space setters convert into the parent's space and then go through the
 * local setters, so the marking happens in one place. SetParent relinks the hierarchy and, on
 * request, recomputes the local values to hold the world pose.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/euler.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/scene/world_matrix.h"

namespace engine {

void Transform::MarkDirty() {
  // A dirty transform always has dirty descendants: a child's matrix is only cleaned through
  // its parent's, so the walk can stop at the first dirty node.
  if (m_Dirty) return;
  m_Dirty = true;
  // Rises only on the change from clean to dirty, so several sets between two matrix reads count
  // once.
  ++m_PoseVersion;
  for (Transform* c : m_Children) c->MarkDirty();
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

const glm::mat4& Transform::LocalToWorld() const {
  if (m_Dirty) {
    // The recursion cleans the ancestors first, which keeps the rule that a clean transform has no
    // dirty ancestor.
    m_World = WorldMatrix(m_Parent ? &m_Parent->LocalToWorld() : nullptr, m_LocalPosition, m_LocalRotation, m_LocalScale);
    m_Dirty = false;
    m_InverseValid = false;
  }
  return m_World;
}

const glm::mat4& Transform::WorldToLocal() const {
  // Must come before the flag test, because rebuilding the world matrix is what invalidates the
  // old inverse.
  const glm::mat4& world = LocalToWorld();
  if (!m_InverseValid) {
    m_WorldInverse = glm::inverse(world);
    m_InverseValid = true;
  }
  return m_WorldInverse;
}

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorld()[3]); }

glm::quat Transform::Rotation() const {
  glm::quat q = m_LocalRotation;
  for (const Transform* p = m_Parent; p; p = p->m_Parent) q = p->m_LocalRotation * q;
  return q;
}

// Multiplies scales per axis and ignores rotations: a parent of (2,1,1) over a child of (1,3,1)
// gives (2,3,1).
glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = m_LocalScale;
  for (const Transform* p = m_Parent; p; p = p->m_Parent) s *= p->m_LocalScale;
  return s;
}

void Transform::SetPosition(const glm::vec3& world) {
  SetLocalPosition(m_Parent ? glm::vec3(m_Parent->WorldToLocal() * glm::vec4(world, 1.0f)) : world);
}

void Transform::SetRotation(const glm::quat& world) {
  SetLocalRotation(m_Parent ? glm::inverse(m_Parent->Rotation()) * world : world);
}

void Transform::SetForward(const glm::vec3& dir) {
  // A near-zero direction, such as LookAt on the object's own position, leaves the rotation
  // unchanged.
  if (glm::dot(dir, dir) < 1e-12f) return;
  const glm::vec3 f = glm::normalize(dir);
  glm::vec3 up(0, 1, 0);
  // Within about 0.8 degrees of vertical, world up is almost parallel to the direction and cannot
  // define a sideways axis, so z stands in.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
  // quatLookAtLH: +z forward, as the engine's convention.
  SetRotation(glm::quatLookAtLH(f, up));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return m_Children[static_cast<size_t>(index)];
}

// Consumes one path part per turn, searching direct children only, and the first match in child
// order wins. From Body, "../Legs" goes to the parent and then to its child Legs. An empty path
// returns this transform, and ".." at a root gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    if (part == "..") {
      next = cur->m_Parent;
    } else if (part == "." || part.empty()) {
      next = cur;
    } else {
      for (Transform* c : cur->m_Children)
        if (c->Object().Name() == part) {
          next = c;
          break;
        }
    }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->m_Parent)
    if (p == &ancestor) return true;
  return false;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->m_Parent) t = t->m_Parent;
  return *t;
}

void Transform::DetachFromParent() {
  if (!m_Parent) return;
  auto& siblings = m_Parent->m_Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_Parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == m_Parent) return;
  // A cycle needs the new parent to be this or below it; a leaf (an object being built) has
  // nothing below it, so the walk up from the parent is skipped.
  if (parent && (parent == this || (!m_Children.empty() && parent->IsChildOf(*this)))) return;
  // Read before the links change, while it still reflects the old parent.
  const bool wasActive = m_Object->ActiveInHierarchy();
  // Only a move that keeps the world pose needs it (objects are made under their parent without).
  const glm::mat4 world = keepWorld ? LocalToWorld() : glm::mat4(1.0f);
  DetachFromParent();
  if (parent) {
    m_Parent = parent;
    parent->m_Children.push_back(this);
    // The World's sweep compares this count to detect objects placed under dying ones after
    // marking.
    ++m_Object->m_World->m_Parentings;
  }
  if (keepWorld) {
    const glm::mat4 local = m_Parent ? m_Parent->WorldToLocal() * world : world;
    glm::vec3 scale, translation, skew;
    glm::vec4 perspective;
    glm::quat rotation;
    // Skew is dropped, as the local values cannot hold it. If the matrix cannot be decomposed, the
    // old local values stay and apply under the new parent.
    if (glm::decompose(local, scale, rotation, translation, skew, perspective)) {
      m_LocalPosition = translation;
      m_LocalRotation = glm::normalize(rotation);
      m_LocalScale = scale;
    }
  }
  // Gets MarkDirty past its early return, so the pose version rises even when the transform was
  // already dirty.
  m_Dirty = false;
  MarkDirty();
  m_Object->OnHierarchyChanged(wasActive);
}

}  // namespace engine
