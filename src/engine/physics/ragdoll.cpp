#include "engine/physics/ragdoll.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

#include "engine/scene/game_object.h"
#include "engine/serial/type_registry.h"

namespace engine {

PP_COMPONENT_TYPE(Ragdoll) {
  t.Method("ResetToAuthored", &Ragdoll::ResetToAuthored);
  t.Method("CaptureAuthoredPose", &Ragdoll::CaptureAuthoredPose);
}

void Ragdoll::OnCreate() { CaptureAuthoredPose(); }

// The walk fills scratch lists that keep their room from one capture to the next (a level
// builds hundreds of ragdolls, each capturing once), and the lists are then copied at their
// exact sizes into one block. The scratch is the builder
// thread's; a capture never starts another (it only reads the hierarchy).
void Ragdoll::CaptureAuthoredPose() {
  thread_local Captured scratch;
  scratch.bones.clear();
  scratch.colliders.clear();
  scratch.joints.clear();
  scratch.bodies.clear();
  scratch.jointParts.clear();
  scratch.walk.clear();
  Capture(Object(), Handles(), scratch);
  Keep(scratch);
  m_Captured = true;
  const auto found = [](auto* part) { return part; };
  SetDormancy(scratch.bodies, found, scratch.jointParts, found);
}

namespace {

// `at` rounded up to a multiple of `align` (a power of two).
constexpr size_t AlignUp(size_t at, size_t align) { return (at + align - 1) & ~(align - 1); }

// Copies `from` into `block` at `at` and returns the copy's view.
template <typename T>
std::span<T> Place(std::byte* block, size_t at, const std::vector<T>& from) {
  if (from.empty()) return {};
  T* first = std::launder(reinterpret_cast<T*>(block + at));
  std::uninitialized_copy(from.begin(), from.end(), first);
  return {first, from.size()};
}

}  // namespace

void Ragdoll::Keep(const Captured& captured) {
  // The block is freed as bytes, without destructors: only parts that need none may live in it.
  static_assert(std::is_trivially_copyable_v<Bone> && std::is_trivially_destructible_v<Bone>);
  static_assert(std::is_trivially_copyable_v<ColliderState> && std::is_trivially_destructible_v<ColliderState>);
  static_assert(std::is_trivially_copyable_v<Ref<CharacterJoint>> && std::is_trivially_destructible_v<Ref<CharacterJoint>>);
  static_assert(alignof(Bone) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && alignof(ColliderState) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                alignof(Ref<CharacterJoint>) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  const size_t colliders = AlignUp(captured.bones.size() * sizeof(Bone), alignof(ColliderState));
  const size_t joints = AlignUp(colliders + captured.colliders.size() * sizeof(ColliderState), alignof(Ref<CharacterJoint>));
  const size_t size = joints + captured.joints.size() * sizeof(Ref<CharacterJoint>);
  m_Bones = {};
  m_Colliders = {};
  m_Joints = {};
  m_Parts.reset(size ? new std::byte[size] : nullptr);
  m_Bones = Place(m_Parts.get(), 0, captured.bones);
  m_Colliders = Place(m_Parts.get(), colliders, captured.colliders);
  m_Joints = Place(m_Parts.get(), joints, captured.joints);
}

// One walk for bones, colliders and joints, each list in hierarchy order (this object first),
// over a stack of its own rather than by recursion (a level captures thousands of bones).
// The Refs are made from `handles` (the World's, which every part shares) rather than through
// each part's object, which would read one more cold line per part.
void Ragdoll::Capture(GameObject& root, const HandleTable& handles, Captured& out) {
  std::vector<GameObject*>& walk = out.walk;
  walk.push_back(&root);
  while (!walk.empty()) {
    GameObject& obj = *walk.back();
    walk.pop_back();
    obj.FetchParts();
    for (const auto& c : obj.Components()) {
      if (auto* b = ComponentCast<Rigidbody>(c.get())) {
        const Transform& t = obj.GetTransform();
        out.bones.push_back({Ref<Rigidbody>::FromId(handles, b->Handle()), t.LocalPosition(), t.LocalRotation(), t.LocalScale()});
        out.bodies.push_back(b);
      } else if (auto* col = ComponentCast<Collider>(c.get())) {
        out.colliders.push_back({Ref<Collider>::FromId(handles, col->Handle()), col->Enabled()});
      } else if (auto* j = ComponentCast<CharacterJoint>(c.get())) {
        out.joints.push_back(Ref<CharacterJoint>::FromId(handles, j->Handle()));
        out.jointParts.push_back(j);
      }
    }
    // The last child first onto the stack, so that the first is visited next.
    const auto& children = obj.GetTransform().Children();
    for (size_t k = children.size(); k-- > 0;) walk.push_back(&children[k]->Object());
  }
}

void Ragdoll::UpdateDormancy() {
  SetDormancy(m_Bones, [](const Bone& bone) { return bone.body.Get(); }, m_Joints,
              [](const Ref<CharacterJoint>& ref) { return ref.Get(); });
}

template <typename Bodies, typename BodyOf, typename Joints, typename JointOf>
void Ragdoll::SetDormancy(const Bodies& bodies, BodyOf bodyOf, const Joints& joints, JointOf jointOf) const {
  const auto idle = [this](const Rigidbody* b) { return !m_Active && (!b || b->IsKinematic); };
  for (const auto& part : bodies)
    if (Rigidbody* b = bodyOf(part)) b->SetDormant(idle(b));
  for (const auto& part : joints)
    if (CharacterJoint* j = jointOf(part))
      j->SetDormant(idle(j->Object().GetComponent<Rigidbody>()) && idle(j->ConnectedBody.Get()));
}

void Ragdoll::SetRagdollActive(bool active) {
  if (!m_Captured) CaptureAuthoredPose();
  for (const Bone& bone : m_Bones) {
    Rigidbody* b = bone.body.Get();
    if (!b) continue;
    b->IsKinematic = !active;
    if (active) {
      b->SetVelocity(glm::vec3(0.0f));
      b->SetAngularVelocity(glm::vec3(0.0f));
    }
  }
  m_Active = active;
  UpdateDormancy();
}

void Ragdoll::SetCollidersEnabled(bool enabled) {
  if (!m_Captured) CaptureAuthoredPose();
  for (const ColliderState& s : m_Colliders)
    if (Collider* c = s.collider.Get()) c->SetEnabled(enabled);
}

void Ragdoll::ResetToAuthored() {
  if (!m_Captured) CaptureAuthoredPose();
  SetRagdollActive(false);
  for (const Bone& bone : m_Bones) {
    Rigidbody* b = bone.body.Get();
    if (!b) continue;
    Transform& t = b->GetTransform();
    t.SetLocalPosition(bone.localPosition);
    t.SetLocalRotation(bone.localRotation);
    t.SetLocalScale(bone.localScale);
  }
  for (const ColliderState& s : m_Colliders)
    if (Collider* c = s.collider.Get()) c->SetEnabled(s.enabled);
}

float Ragdoll::MaxBoneSpeed() const {
  float speed = 0.0f;
  for (const Bone& bone : m_Bones)
    if (const Rigidbody* b = bone.body.Get(); b && !b->IsKinematic) speed = std::max(speed, glm::length(b->Velocity()));
  return speed;
}

}  // namespace engine
