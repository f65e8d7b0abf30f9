#include "engine/scene/game_object.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace engine {

GameObject::GameObject(World& world, std::string&& name) : m_World(&world), m_Transform(*this), m_Name(std::move(name)) {
  m_Handle = m_World->MutableHandles().Allocate(this);
}

GameObject::GameObject(World& world, const std::string& name) : m_World(&world), m_Transform(*this), m_Name(name) {
  m_Handle = m_World->MutableHandles().Allocate(this);
}

const HandleTable& GameObject::Handles() const { return m_World->Handles(); }

const TypeInfo& GameObject::TypeOf(const std::type_info& type) const { return m_World->Types().ForType(type); }

GameObject::~GameObject() = default;

// The parent's flag is always up to date (SetActiveFlags sets a whole subtree before any hook
// runs), so one step up answers for the whole chain to the root.
bool GameObject::ComputeActiveInHierarchy() const {
  const Transform* parent = m_Transform.Parent();
  return m_ActiveSelf && (!parent || parent->Object().m_ActiveInHierarchy);
}

void GameObject::SetActive(bool active) {
  if (active == m_ActiveSelf) return;
  m_ActiveSelf = active;
  const bool now = ComputeActiveInHierarchy();
  if (now != m_ActiveInHierarchy) {
    SetActiveFlags(now);
    PropagateActivation(now);
  }
}

void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
  const bool now = ComputeActiveInHierarchy();
  if (now != m_ActiveInHierarchy) {
    SetActiveFlags(now);
    PropagateActivation(now);
  }
}

// The whole subtree's flags change before any hook runs, so hooks see a consistent hierarchy.
void GameObject::SetActiveFlags(bool nowActive) {
  if (m_ActiveInHierarchy != nowActive) m_World->StructureChanged();
  m_ActiveInHierarchy = nowActive;
  if (nowActive)
    for (const auto& c : m_Components) m_World->QueueStart(*c);
  for (Transform* child : m_Transform.Children())
    if (child->Object().m_ActiveSelf) child->Object().SetActiveFlags(nowActive);
}

void GameObject::PropagateActivation(bool nowActive) {
  // Index loops: hooks may add components or children while we walk.
  for (size_t i = 0; i < m_Components.size(); ++i) {
    Component& c = *m_Components[i];
    if (c.m_PendingDestroy && !nowActive && !c.m_EnabledNotified) continue;
    if (nowActive) {
      if (!c.m_Created) {
        RunCreate(c);
      } else if (c.m_Enabled && !c.m_EnabledNotified) {
        c.m_EnabledNotified = true;
        c.OnEnable();
      }
    } else {
      if (c.m_EnabledNotified) {
        c.m_EnabledNotified = false;
        c.OnDisable();
      }
      m_World->Routines().StopOwner(c.m_Handle);
    }
  }
  // The children as they are now (hooks may reparent), on the World's stack shared by the
  // nested calls, so no copy is allocated.
  std::vector<Transform*>& stack = m_World->m_ChildScratch;
  const size_t from = stack.size();
  stack.insert(stack.end(), m_Transform.Children().begin(), m_Transform.Children().end());
  const size_t to = stack.size();
  for (size_t i = from; i < to; ++i) {
    Transform* child = stack[i];
    GameObject& c = child->Object();
    // A hook may have changed the child's state already; only a child still in step goes on.
    if (c.m_ActiveSelf && child->Parent() == &m_Transform && c.m_ActiveInHierarchy == nowActive) c.PropagateActivation(nowActive);
  }
  stack.resize(from);
}

void GameObject::RunCreate(Component& c) {
  c.m_Created = true;
  m_World->QueueStart(c);
  c.OnCreate();
  if (c.m_Enabled && !c.m_EnabledNotified && ActiveInHierarchy()) {
    c.m_EnabledNotified = true;
    c.OnEnable();
  }
}

// Depth-first without recursion, on the World's stack that nested calls share (a hook may
// instantiate or activate objects, which walk it too and leave it as they found it): an object's
// children are taken as they are once its own components are created, and each child's subtree
// is done before the next child, so the order is that of a recursive walk.
void GameObject::RunDeferredCreate() {
  std::vector<Transform*>& stack = m_World->m_ChildScratch;
  const size_t from = stack.size();
  stack.push_back(&m_Transform);
  while (stack.size() > from) {
    GameObject& obj = stack.back()->Object();
    stack.pop_back();
    if (!obj.ActiveInHierarchy()) continue;
    obj.FetchParts();
    for (size_t i = 0; i < obj.m_Components.size(); ++i)
      if (!obj.m_Components[i]->m_Created) obj.RunCreate(*obj.m_Components[i]);
    const ChildList& children = obj.m_Transform.Children();
    for (size_t k = children.size(); k-- > 0;) stack.push_back(children[k]);  // the first on top
  }
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type, bool deferCreate) {
  return Attach(std::move(c), type, deferCreate, type.frameHooks);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type, bool deferCreate, uint8_t frameHooks) {
  Component* raw = c.get();
  raw->m_Object = this;
  raw->m_Type = &type;
  raw->m_TypeIndex = type.id;
  raw->m_Hooks = frameHooks;
  raw->m_Handle = m_World->MutableHandles().Allocate(raw);
  m_Components.push_back(std::move(c));
  m_World->Register(*raw);
  if (m_InSweepRound) {
    m_World->DoomLate(*raw);
    return raw;
  }
  if (!deferCreate && ActiveInHierarchy()) RunCreate(*raw);
  return raw;
}

int GameObject::SendMessage(std::string_view name) {
  int called = 0;
  for (size_t i = 0; i < m_Components.size(); ++i) {
    Component& c = *m_Components[i];
    if (const MethodInfo* m = c.Type().FindMethod(name)) {
      m->call(c);
      ++called;
    }
  }
  if (called == 0) Log::Errorf("no component of \"{}\" has a method \"{}\"", m_Name, name);
  return called;
}

void GameObject::DestroyAllChildren() {
  for (Transform* child : m_Transform.Children()) m_World->Destroy(&child->Object());
}

void* detail::LearnCast(Component& c, CastTable& table, void* (*cast)(Component&)) {
  const uint32_t id = c.TypeIndex();
  void* to = cast(c);
  const int32_t offset = to ? static_cast<int32_t>(static_cast<char*>(to) - reinterpret_cast<char*>(&c)) : 0;
  const int32_t entry = !to ? CastTable::kNone : offset >= 0 ? offset + 1 : offset;
  if (id < CastTable::kFixed) {
    table.fixed[id] = entry;
  } else {
    const size_t at = id - CastTable::kFixed;
    // Room for every type known so far (all are registered at start-up), so it grows once.
    if (at >= table.more.size()) table.more.resize(std::max<size_t>(at + 1, TypeIdCount() - CastTable::kFixed), 0);
    table.more[at] = entry;
  }
  return to;
}

Transform& Component::GetTransform() const { return m_Object->GetTransform(); }
World& Component::GetWorld() const { return m_Object->GetWorld(); }
const HandleTable& Component::Handles() const { return m_Object->Handles(); }

bool Component::IsActiveAndEnabled() const { return m_Enabled && m_Object->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled == m_Enabled) return;
  m_Enabled = enabled;
  if (enabled) GetWorld().QueueStart(*this);
  if (!m_Created || !m_Object->ActiveInHierarchy()) return;
  if (enabled && !m_EnabledNotified) {
    m_EnabledNotified = true;
    OnEnable();
  } else if (!enabled && m_EnabledNotified) {
    m_EnabledNotified = false;
    OnDisable();
    GetWorld().Routines().StopOwner(m_Handle);
  }
}

void Component::Invoke(std::string_view method, float delaySeconds) {
  const MethodInfo* m = m_Type->FindMethod(method);
  if (!m) {
    Log::Errorf("Invoke: {} has no method \"{}\"", m_Type->name, method);
    return;
  }
  GetWorld().Invocations().Add(m_Handle, m, GetWorld().GetTime().GameTime() + static_cast<double>(delaySeconds));
}

void Component::CancelInvoke(std::string_view method) { GetWorld().Invocations().Cancel(m_Handle, method); }
void Component::CancelInvoke() { GetWorld().Invocations().CancelOwner(m_Handle); }
bool Component::IsInvoking(std::string_view method) const { return GetWorld().Invocations().IsInvoking(m_Handle, method); }

bool Component::CallMethod(std::string_view method) {
  const MethodInfo* m = m_Type->FindMethod(method);
  if (!m) {
    Log::Errorf("{} has no method \"{}\"", m_Type->name, method);
    return false;
  }
  m->call(*this);
  return true;
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // A routine cannot run on an inactive component; it is dropped, as the owner could never resume it.
  if (!IsActiveAndEnabled()) return {};
  return GetWorld().Routines().Start(std::move(routine), m_Handle);
}
void Component::StopRoutine(RoutineHandle handle) { GetWorld().Routines().Stop(handle); }
void Component::StopAllRoutines() { GetWorld().Routines().StopOwner(m_Handle); }

}  // namespace engine
