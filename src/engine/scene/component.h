#pragma once
// Base class of every behaviour attached to a GameObject.
//
// Lifecycle, in this order (pinned by the frame-order test):
//   OnCreate   once, when the component exists on an object that is active in the hierarchy
//              (at AddComponent, or after a whole template is instantiated and its fields set;
//              deferred until first activation for inactive objects)
//   OnEnable   after OnCreate, and whenever it becomes active and enabled again
//   OnStart    once, before its first OnFixedStep/OnUpdate, in the frame's start phase
//   per frame: OnFixedStep (0..n times) -> contacts -> OnUpdate -> invocations/routines
//              -> animators -> tweens -> OnLateUpdate
//   OnDisable  when it stops being active and enabled (also before destruction)
//   OnDestroy  once, when the end-of-frame sweep removes it
// Contacts (physics): OnTriggerEnter/Stay/Exit(Collider&), OnCollisionEnter(Collision&).
// Hooks are called only while the component is enabled and its object is active in the hierarchy.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/core/object_heap.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"

namespace engine {

template <typename C>
class TypeBuilder;

// Declares (followed by ';', in the class's header) or defines (followed by a body, in its
// .cpp) the type definition of component class `Class`: its serialized fields, the methods
// callable by name and the load-time checks, through the builder `t`. The library's
// registration list adds the class under its name (TypeRegistry::Add).
#define PP_COMPONENT_TYPE(Class) void DefineType([[maybe_unused]] ::engine::TypeBuilder<Class>& t)

class GameObject;
class Transform;
class World;
class HandleTable;
struct TypeInfo;
class Collider;
struct Collision;

// The hooks the World calls on every component (the frame's, the app's pause, and OnStart) that a
// component type overrides. The World walks only the components whose type has the hook, so
// meshes, colliders and bodies (which have none) cost nothing per frame, and a component with
// none of them counts as started as soon as it could start: the start pass would only mark it.
enum FrameHook : uint8_t {
  kHookFixedStep = 1,
  kHookUpdate = 2,
  kHookLateUpdate = 4,
  kHookApplicationPause = 8,
  kHookStart = 16,
  kAllFrameHooks = kHookFixedStep | kHookUpdate | kHookLateUpdate | kHookApplicationPause | kHookStart,
};
inline constexpr int kFrameHookKinds = 4;  // the hooks with a list each (all but kHookStart)

// Components come from the object heap: a level makes and frees thousands of them at once.
class Component : public ObjectPooled {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFixedStep() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(Collision& collision) {}
  // The app went to the background (true) or came back to the foreground (false).
  virtual void OnApplicationPause(bool paused) {}

  [[nodiscard]] GameObject& Object() const { return *m_Object; }
  [[nodiscard]] Transform& GetTransform() const;
  [[nodiscard]] World& GetWorld() const;
  [[nodiscard]] HandleId Handle() const { return m_Handle; }
  [[nodiscard]] const HandleTable& Handles() const;
  [[nodiscard]] const TypeInfo& Type() const { return *m_Type; }
  [[nodiscard]] uint32_t TypeIndex() const { return m_TypeIndex; }  // Type().id

  [[nodiscard]] bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  [[nodiscard]] bool IsActiveAndEnabled() const;
  // OnStart has run (for a type without OnStart and frame hooks: it was created on an active
  // object while enabled).
  [[nodiscard]] bool IsStarted() const { return m_Started; }
  [[nodiscard]] bool IsDestroyed() const { return m_PendingDestroy; }

  // Timed invocations of a registered method of this component, in seconds of game time.
  // An unregistered name logs an error and schedules nothing.
  void Invoke(std::string_view method, float delaySeconds);
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  [[nodiscard]] bool IsInvoking(std::string_view method) const;
  // Calls a registered method of this component at once; false (and an error line) if unknown.
  bool CallMethod(std::string_view method);

  // Routines across frames, owned by this component: stopped when it is disabled, its object
  // deactivated, or it is destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 private:
  friend class GameObject;
  friend class World;
  // The flags share the first 16 bytes with the vtable pointer, so the sweep's disable pass reads
  // one cache line of a component wherever its heap block starts (blocks are 16-byte aligned);
  // the handle and the object, which the other passes and the frame's walks read, come next.
  bool m_Enabled = true;
  bool m_Created = false;
  bool m_Started = false;
  bool m_EnabledNotified = false;  // OnEnable delivered without a matching OnDisable
  bool m_PendingDestroy = false;
  bool m_StartQueued = false;  // waiting in the World's start queue
  bool m_Swept = false;        // being freed by the sweep now
  uint8_t m_Hooks = kAllFrameHooks;
  HandleId m_Handle;
  GameObject* m_Object = nullptr;
  const TypeInfo* m_Type = nullptr;
  uint32_t m_TypeIndex = 0;
  uint32_t m_TypeSlot = 0;  // slot in the World's list of the components of its type
  uint64_t m_Serial = 0;  // creation order in the World
  // Slots in the World's hook lists (FixedStep, Update, LateUpdate, ApplicationPause), for the
  // types that have them.
  uint32_t m_HookSlot[kFrameHookKinds] = {};
};

// The FrameHook bits of a component type (a hook is overridden when &T::Hook is not Component's).
template <typename T>
constexpr uint8_t FrameHooksOf() {
  using Base = void (Component::*)();
  uint8_t hooks = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFixedStep), Base>) hooks |= kHookFixedStep;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), Base>) hooks |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), Base>) hooks |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>) hooks |= kHookApplicationPause;
  if constexpr (!std::is_same_v<decltype(&T::OnStart), Base>) hooks |= kHookStart;
  return hooks;
}

}  // namespace engine
