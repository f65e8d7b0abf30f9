#pragma once
// The World runs one game: its objects and scenes, time, input, timed invocations, routines,
// tweens and the subsystems (physics, animation, cameras, UI, rendering) that plug into the frame.
//
// One frame (Step), in this order:
//  1. input edges;  2. OnStart for components not yet started;
//  3. physics: scaled time accumulates; per fixed step: OnFixedStep on all, then each subsystem's
//     PhysicsStep (world step, contact dispatch); at most maxPhysicsStepsPerFrame steps;
//  4. OnUpdate;  5. due timed invocations, then routines;  6. subsystems' Animate;
//  7. tweens;  8. OnLateUpdate, subsystems' LateFrame (camera brain, UI layout), Render;
//  9. end of frame: destroy marked objects, then a requested scene load.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/invocations.h"
#include "engine/scene/services.h"
#include "engine/time/routine.h"
#include "engine/time/time.h"

namespace engine {

class TweenEngine;
class ResourceStore;
class TypeRegistry;

// A module that takes part in the frame. Hooks run in registration order.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void PhysicsStep(float fixedDt) {}
  virtual void Animate(float dt) {}
  virtual void LateFrame(float dt) {}
  virtual void Render() {}
  // Called for every object the sweep removes, after its components' OnDestroy.
  virtual void OnObjectSwept(GameObject& obj) {}
};

enum class FramePhase { Input, Start, FixedStep, Update, Invocations, Routines, Animate, Tweens, LateUpdate, EndOfFrame };

class World {
 public:
  // Runs over `services` (the app's table; see services.h), which must outlive the World. Its
  // clock and input are the World's for as long as it lives.
  explicit World(engine::Services& services);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // One frame with a real step of `realDt` seconds.
  void Step(float realDt);
  // The platform's pause notification, between frames: OnApplicationPause(paused) at once on
  // every created, enabled component of an active object (started or not). `paused` is true
  // when the app goes to the background and false when it comes back.
  void ApplicationPause(bool paused);

  [[nodiscard]] engine::Services& Services() const { return m_Services; }
  TimeState& GetTime() { return *m_Services.time; }
  [[nodiscard]] const TimeState& GetTime() const { return *m_Services.time; }
  InputState& GetInput() { return *m_Services.input; }
  // Every object's and component's slot (the table's): Refs to them resolve here.
  [[nodiscard]] const HandleTable& Handles() const { return *m_Services.handles; }
  InvocationQueue& Invocations() { return m_Invocations; }
  RoutineScheduler& Routines() { return m_Routines; }
  TweenEngine& Tweens() { return *m_Tweens; }
  ResourceStore& Resources() { return *m_Resources; }
  // The component types templates and calls by name resolve against (the table's).
  [[nodiscard]] TypeRegistry& Types() const { return *m_Services.types; }

  // Objects. New objects are roots of the active scene unless a parent is given.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // As CreateObject under `parent`, for a builder that makes a tree top down: `parent` was made
  // by the same build, with no hook run since, so its scene is still its root's and the new
  // object takes it from there (a level's build makes thousands of objects, each below a chain of
  // its own). The name is copied once.
  GameObject* CreateChild(const std::string& name, GameObject& parent);
  // Marks for destruction at the end of the frame (with all children).
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* obj);
  [[nodiscard]] std::vector<GameObject*> RootObjects() const;
  [[nodiscard]] size_t ObjectCount() const { return m_Objects.size() - m_NullObjects; }
  // How many objects this World has created so far: an object whose CreationSerial is above a
  // count taken earlier was made after that moment.
  [[nodiscard]] uint64_t ObjectsCreated() const { return m_NextObjectSerial - 1; }
  // How many objects this World has freed so far: while it stays the same, an object pointer
  // taken earlier from a live Ref is still valid (objects are freed only by the end-of-frame sweep).
  [[nodiscard]] uint64_t ObjectsFreed() const { return m_ObjectsFreed; }
  [[nodiscard]] GameObject* Find(std::string_view name) const;
  [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
  template <typename T>
  [[nodiscard]] T* FindObjectOfType() const {
    for (const auto& o : m_Objects)
      if (o && !o->m_PendingDestroy && o->ActiveInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // Appends the T components of every active object, in creation order. The answer is kept
  // until a component is added or removed or an object's activity changes, so asking every frame
  // (the renderer, the built-in player) costs a copy while the scene stands still.
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out) const {
    FoundCache& cache = FoundCacheFor(typeid(T));
    if (cache.structure != m_Structure) {
      Collect(cache, [](Component* c) -> void* { return ComponentCast<T>(c); });
      cache.structure = m_Structure;
    }
    for (void* item : cache.items) out.push_back(static_cast<T*>(item));
  }

  // Scenes by name. A registered builder wins; otherwise "scenes/<name>" from the resource store.
  void RegisterScene(std::string name, std::function<void(World&)> build);
  // Replaces the active scene at the end of this frame.
  void LoadScene(std::string name);
  // Replaces the active scene at once (start-up, tests). Returns false, changing nothing, when
  // the scene is neither registered nor loadable (the resource store has logged why).
  bool LoadSceneNow(const std::string& name);
  [[nodiscard]] const std::string& ActiveSceneName() const { return m_ActiveSceneName; }

  // Subsystems, owned by the World. Only those whose class (T, as given here) overrides
  // OnObjectSwept are told of swept objects; one given as a plain Subsystem always is.
  template <typename T>
  T& AddSubsystem(std::unique_ptr<T> s) {
    T& ref = *s;
    constexpr bool listens = std::is_same_v<T, Subsystem> ||
                             !std::is_same_v<decltype(&T::OnObjectSwept), void (Subsystem::*)(GameObject&)>;
    if constexpr (listens) m_SweepListeners.push_back(&ref);
    m_Subsystems.push_back(std::move(s));
    return ref;
  }
  // The first subsystem that is a T. Found ones are kept (subsystems live as long as the World
  // and are only appended, so the first stays the first): components look theirs up as they are
  // created, thousands of times in a level's build, and each search was a dynamic_cast per entry.
  template <typename T>
  [[nodiscard]] T* GetSubsystem() const {
    for (const FoundSubsystem& f : m_FoundSubsystems)
      if (f.type == &typeid(T)) return static_cast<T*>(f.subsystem);
    for (const auto& s : m_Subsystems)
      if (auto* t = dynamic_cast<T*>(s.get())) {
        m_FoundSubsystems.push_back({&typeid(T), t});
        return t;
      }
    return nullptr;
  }

  // Destroys every marked object now (normally the end of the frame does it).
  void SweepDestroyed();
  // Hash of every transform and the time; equal runs give equal hashes.
  [[nodiscard]] uint64_t StateHash() const;
  // Test hook: called at the start of each phase.
  std::function<void(FramePhase)> phaseObserver;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;  // counts parentings (see m_Parentings)
  HandleTable& MutableHandles() { return *m_Services.handles; }
  // A new object's entry in the object list, and its links under `parent` in scene `sceneId`.
  GameObject* AddObject(std::unique_ptr<GameObject> obj);
  void Adopt(GameObject& obj, Transform& parent, int sceneId);
  // Components of the types that override one frame hook, in creation order; null once swept.
  struct HookList {
    std::vector<Component*> items;
    size_t nulls = 0;
  };
  // Gives a new component its serial and its places in the lists by type and by hook. Inline (a
  // level registers thousands); a type's first list and the hook lists are out of line.
  void Register(Component& c) {
    c.m_Serial = m_NextComponentSerial++;
    ++m_Structure;
    if (c.m_TypeIndex >= m_ByType.size()) AddTypeList(c.m_TypeIndex);
    std::vector<Component*>& byType = m_ByType[c.m_TypeIndex].items;
    c.m_TypeSlot = static_cast<uint32_t>(byType.size());
    byType.push_back(&c);
    if (c.m_Hooks & ((1u << kFrameHookKinds) - 1)) RegisterInHookLists(c);  // most types have no frame hook
  }
  void AddTypeList(uint32_t typeIndex);
  void RegisterInHookLists(Component& c);
  // Counts changes to what FindObjectsOfType finds (see there).
  void StructureChanged() { ++m_Structure; }
  // Called whenever a component may have become created, enabled and active: it starts in the
  // next start pass (or in this one, if the pass has not reached it yet); one whose type has no
  // OnStart and no frame hook is marked started at once. Inline: every component of a level passes
  // here as it is created, and most are of such types.
  void QueueStart(Component& c) {
    if (c.m_Started || c.m_StartQueued || !c.m_Created || !c.m_Enabled || !c.m_Object->ActiveInHierarchy()) return;
    if (c.m_Hooks == 0) {
      c.m_Started = true;
      return;
    }
    EnqueueStart(c);
  }
  void EnqueueStart(Component& c);
  void MarkDestroyed(GameObject& obj);
  // A component added to an object the running round frees: it is never created, and is released
  // and unlinked with the round's own.
  void DoomLate(Component& c);
  void HandOnLateChildren();
  void RunPhase(FramePhase phase, HookList& list, void (*hook)(Component&));
  void RunStarts();
  void SortStartQueue();
  void RunPhysics();
  void CollectDoomed();
  bool GatherFromObjectList();
  void GatherFromEntries();
  void Unlink(Component& c);
  void UnlinkHooks(Component& c);
  void UnqueueStart(Component& c);
  void FreeDoomed();
  void CompactLists();
  void UnloadActiveScene();
  void Observe(FramePhase p) {
    if (phaseObserver) phaseObserver(p);
  }

  // FindObjectsOfType's kept answers, one per class asked about (a handful: a linear search).
  struct FoundCache {
    const std::type_info* type = nullptr;
    uint64_t structure = 0;
    std::vector<void*> items;  // the T* of the class, stored untyped
  };
  FoundCache& FoundCacheFor(const std::type_info& type) const;
  // Fills `cache` from the lists by type: the components of every type `cast` accepts, on active
  // objects, in the order a walk over the objects (creation order) and their components gives.
  void Collect(FoundCache& cache, void* (*cast)(Component*)) const;

  engine::Services& m_Services;
  uint64_t m_Structure = 1;  // see FindObjectsOfType; a new cache (0) is stale
  mutable std::vector<FoundCache> m_Found;
  InvocationQueue m_Invocations;
  RoutineScheduler m_Routines;
  std::unique_ptr<TweenEngine> m_Tweens;
  std::unique_ptr<ResourceStore> m_Resources;
  std::vector<std::unique_ptr<GameObject>> m_Objects;  // creation order; null once swept
  size_t m_NullObjects = 0;
  uint64_t m_NextObjectSerial = 1;
  uint64_t m_ObjectsFreed = 0;
  HookList m_HookLists[kFrameHookKinds];  // FixedStep, Update, LateUpdate, ApplicationPause
  // Every component by its type (TypeInfo::id), in creation order; null once swept. Finding the
  // components of a class reads the lists of the types that cast to it instead of every object.
  std::vector<HookList> m_ByType;
  size_t m_ByTypeNulls = 0;  // nulls made since the lists were last looked at for compaction
  mutable std::vector<Component*> m_FoundScratch;  // Collect's buffer, kept at its size
  uint64_t m_NextComponentSerial = 1;
  // A component waiting for OnStart with its serial beside it, so ordering the queue reads the
  // queue alone (a level's worth of components would each be a cache miss). Null once unlinked.
  struct QueuedStart {
    uint64_t serial = 0;
    Component* component = nullptr;
    friend bool operator==(const QueuedStart&, const QueuedStart&) = default;
  };
  // Components waiting for OnStart, by serial; the start pass walks only these.
  std::vector<QueuedStart> m_StartQueue;
  std::vector<QueuedStart> m_StartLater;  // queued during a pass behind its cursor: next frame
  std::vector<QueuedStart> m_StartScratch;  // SortStartQueue's buffer, kept at its size
  bool m_InStartPass = false;
  size_t m_StartIndex = 0;     // where the start pass is in m_StartQueue
  uint64_t m_StartCursor = 0;  // serial of the component the start pass is at
  int m_Walking = 0;           // hook walks in progress (lists are compacted only outside them)
  // A doomed object with its serial, read when it is marked, so that putting a round in creation
  // order reads the list alone.
  struct DoomedEntry {
    uint64_t serial = 0;
    GameObject* object = nullptr;
  };
  // Marked for destruction since the last sweep (objects with their children at marking time).
  std::vector<DoomedEntry> m_Marked;
  // Transform::SetParent calls that gave an object a parent, and their count when the first of the
  // marked objects was marked: while it is unchanged no object can have joined a marked one since.
  uint64_t m_Parentings = 0;
  uint64_t m_ParentingsAtMark = 0;
  std::vector<Component*> m_MarkedComponents;
  // Components a hook of the running round added to one of the round's objects: they go with it.
  std::vector<Component*> m_LateComponents;
  // The sweep's buffers, kept so that destroying objects in play does not allocate.
  std::vector<GameObject*> m_Doomed;
  std::vector<Component*> m_DoomedComponents;
  std::vector<DoomedEntry> m_DoomedEntries;  // the round's objects, in marking order
  std::vector<uint32_t> m_DoomedOrder;       // m_DoomedEntries' positions in creation order
  std::vector<uint32_t> m_DoomedSlots;       // CollectDoomed's ordering buffer, kept at its size
  std::vector<HandleId> m_DoomedHandles;     // the objects' handles, released after their components'
  std::vector<GameObject*> m_Touched;  // live objects losing a component in this round
  std::vector<Transform*> m_ChildScratch;  // GameObject's walks over children that hooks may change
  bool m_Sweeping = false;
  std::vector<std::unique_ptr<Subsystem>> m_Subsystems;
  std::vector<Subsystem*> m_SweepListeners;  // the subsystems that override OnObjectSwept, in order
  struct FoundSubsystem {
    const std::type_info* type;  // the class asked for (a second entry if its typeid moves)
    void* subsystem;             // as that class
  };
  mutable std::vector<FoundSubsystem> m_FoundSubsystems;  // GetSubsystem's answers
  std::vector<std::pair<std::string, std::function<void(World&)>>> m_SceneBuilders;
  std::string m_ActiveSceneName;
  std::string m_PendingScene;
  int m_ActiveSceneId = 1;
  int m_NextSceneId = 2;
  bool m_AnyDestroyPending = false;
};

}  // namespace engine
