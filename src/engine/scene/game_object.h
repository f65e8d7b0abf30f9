#pragma once
// A named object of a scene with a transform, a tag, a layer (0..31), an active flag and
// components. Created and destroyed through its World; game code keeps Ref<GameObject>.
#include <memory>
#include <string>
#include <string_view>
#include <climits>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

namespace engine {

class World;
class HandleTable;

namespace detail {
// What dynamic_cast to one class gives for each component type (by TypeInfo::id): every
// component of a type casts to the class by the same adjustment, or not at all, so only the first
// component of each type pays for the cast; the rest read one entry.
// The first kFixed ids have room from the start (no allocation when a cast is first learnt in
// play); the rest grow `more`. An entry is 0 while unknown, kNone when the type does not cast,
// else the offset from the Component base to the class's subobject, plus one when not negative.
struct CastTable {
  static constexpr uint32_t kFixed = 512;
  static constexpr int32_t kNone = INT32_MIN;
  int32_t fixed[kFixed] = {};
  std::vector<int32_t> more;
  [[nodiscard]] int32_t Entry(uint32_t id) const {
    if (id < kFixed) return fixed[id];
    return id - kFixed < more.size() ? more[id - kFixed] : 0;
  }
};
// Learns (and returns) the cast of `c` with `cast`, the real dynamic_cast.
void* LearnCast(Component& c, CastTable& table, void* (*cast)(Component&));
// One table per class asked about. At namespace scope rather than a function's static, so that
// reading it needs no guard and the known case of ComponentCast stays a few inlined instructions
// (a level's build and its first frame ask hundreds of thousands of times).
template <typename T>
inline CastTable g_CastTable{};
template <typename T>
[[gnu::noinline]] void* LearnCastTo(Component& c) {
  return LearnCast(c, g_CastTable<T>, [](Component& x) -> void* { return dynamic_cast<T*>(&x); });
}
}  // namespace detail

// The component as a T (a subclass or the class itself), or null.
template <typename T>
[[nodiscard]] inline T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    const int32_t entry = detail::g_CastTable<T>.Entry(c->TypeIndex());
    if (entry == detail::CastTable::kNone) return nullptr;
    if (entry != 0) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + (entry > 0 ? entry - 1 : entry));
    return static_cast<T*>(detail::LearnCastTo<T>(*c));
  }
}

// The component list: its own components, in attach order, kept in the object heap with them.
using ComponentList = std::vector<std::unique_ptr<Component>, ObjectAllocator<std::unique_ptr<Component>>>;

// Objects come from the object heap (see engine/core/object_heap.h), as their lists do.
class GameObject : public ObjectPooled {
 public:
  GameObject(World& world, std::string&& name);
  GameObject(World& world, const std::string& name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  [[nodiscard]] const std::string& Name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  [[nodiscard]] const std::string& Tag() const { return m_Tag; }
  void SetTag(std::string tag) { m_Tag = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
  [[nodiscard]] int Layer() const { return m_Layer; }
  void SetLayer(int layer) { m_Layer = layer & 31; }

  [[nodiscard]] bool ActiveSelf() const { return m_ActiveSelf; }
  // Kept up to date by SetActive and reparenting, so the frame's walks read one flag.
  [[nodiscard]] bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
  void SetActive(bool active);

  [[nodiscard]] Transform& GetTransform() { return m_Transform; }
  [[nodiscard]] const Transform& GetTransform() const { return m_Transform; }
  [[nodiscard]] World& GetWorld() const { return *m_World; }
  [[nodiscard]] HandleId Handle() const { return m_Handle; }
  [[nodiscard]] const HandleTable& Handles() const;
  [[nodiscard]] bool IsDestroyed() const { return m_PendingDestroy; }
  // Creation order in its World (1 for the first object); see World::ObjectsCreated.
  [[nodiscard]] uint64_t CreationSerial() const { return m_Serial; }

  template <typename T, typename... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c), TypeOf(typeid(T)), false, FrameHooksOf<T>());
    return raw;
  }
  // Attaches a component made by a factory. With deferCreate the lifecycle (OnCreate/OnEnable)
  // waits for RunDeferredCreate, so template instantiation can set fields first.
  Component* Attach(std::unique_ptr<Component> c, const TypeInfo& type, bool deferCreate);
  // As above, for a component whose dynamic type overrides the given FrameHook bits.
  Component* Attach(std::unique_ptr<Component> c, const TypeInfo& type, bool deferCreate, uint8_t frameHooks);

  template <typename T>
  [[nodiscard]] T* GetComponent() const {
    for (const auto& c : m_Components)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : m_Components)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  // Depth-first, this object first. Inactive objects are skipped unless includeInactive.
  template <typename T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_Transform.Children())
      if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    GetComponents<T>(out);
    for (Transform* child : m_Transform.Children()) child->Object().GetComponentsInChildren<T>(out, includeInactive);
  }
  // Calls fn(T&) on each component GetComponentsInChildren would list, in the same order, walking
  // in place: no list is built, so play frames may use it. fn must not change the hierarchy.
  template <typename T, typename F>
  void ForEachComponentInChildren(const F& fn, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : m_Components)
      if (T* t = ComponentCast<T>(c.get())) fn(*t);
    for (Transform* child : m_Transform.Children()) child->Object().ForEachComponentInChildren<T>(fn, includeInactive);
  }
  template <typename T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const Transform* t = &m_Transform; t; t = t->Parent())
      if (T* c = t->Object().GetComponent<T>()) return c;
    return nullptr;
  }
  [[nodiscard]] const ComponentList& Components() const { return m_Components; }
  // Room for `count` components in all, so that attaching them allocates the list once.
  void ReserveComponents(size_t count) { m_Components.reserve(count); }

  // Calls the registered method `name` on every component of this object that has one.
  // Returns how many were called; logs an error when none has it.
  int SendMessage(std::string_view name);

  // Marks every child for destruction at the end of the frame.
  void DestroyAllChildren();

  // Runs OnCreate/OnEnable for components attached with deferCreate, depth-first.
  void RunDeferredCreate();

  // Asks the cache for this object's components and its children's transforms at once, ahead of
  // a walk that visits them: a level's objects are built long before their hooks first run, so a
  // walk over them would otherwise wait for each in turn. Changes nothing.
  void FetchParts() const {
#if defined(__GNUC__) || defined(__clang__)
    for (const auto& c : m_Components) __builtin_prefetch(c.get());
    for (const Transform* child : m_Transform.Children()) __builtin_prefetch(child);
#endif
  }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  // The World's entry for a C++ type (registered, or made on first use).
  [[nodiscard]] const TypeInfo& TypeOf(const std::type_info& type) const;
  void OnHierarchyChanged(bool wasActiveInHierarchy);
  [[nodiscard]] bool ComputeActiveInHierarchy() const;
  void SetActiveFlags(bool nowActive);
  void PropagateActivation(bool nowActive);
  void RunCreate(Component& c);

  // What the frame's walks and the sweep read of every object (flags, serial, slots, components,
  // then the transform's links to parent and children) comes first and together, so a walk over a
  // level reads about two cache lines of each object; names and the cached matrices come later.
  World* m_World;
  int m_Layer = 0;
  int m_SceneId = 0;
  bool m_ActiveSelf = true;
  bool m_ActiveInHierarchy = true;
  bool m_PendingDestroy = false;
  bool m_HasDoomedComponent = false;  // a component of this live object is being swept
  bool m_InSweepRound = false;        // gathered by the running round of the sweep: freed at its end
  uint64_t m_Serial = 0;         // creation order in the World
  size_t m_Index = 0;            // slot in the World's object list
  HandleId m_Handle;
  ComponentList m_Components;
  Transform m_Transform;
  std::string m_Name;
  std::string m_Tag = "Untagged";
};

}  // namespace engine
