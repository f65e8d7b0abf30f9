#include "engine/scene/world.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "engine/core/log.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween_engine.h"

namespace engine {

World::World(engine::Services& services)
    : m_Services(services),
      m_Routines(*services.time),
      m_Tweens(std::make_unique<TweenEngine>()), m_Resources(std::make_unique<ResourceStore>(*services.types)) {
  assert(services.time && services.input && services.handles && services.types &&
         "the services table has no clock, input, handle table or type registry");
  // The sweep's lists start with room for what play destroys (a few bills, a carrier), so play
  // frames do not allocate for them; a level change grows them once.
  m_Marked.reserve(256);
  m_MarkedComponents.reserve(64);
  m_Doomed.reserve(256);
  m_DoomedEntries.reserve(256);
  m_DoomedOrder.reserve(256);
  m_DoomedHandles.reserve(256);
  m_DoomedComponents.reserve(1024);
  m_Touched.reserve(64);
  m_ChildScratch.reserve(256);
  m_FoundSubsystems.reserve(32);  // more than the kinds of subsystem: asking in play allocates nothing
}

World::FoundCache& World::FoundCacheFor(const std::type_info& type) const {
  for (FoundCache& c : m_Found)
    if (*c.type == type) return c;
  // Room for the classes asked about in play, so a new question rarely moves the others.
  if (m_Found.empty()) m_Found.reserve(16);
  return m_Found.emplace_back(FoundCache{&type, 0, {}});
}

void World::Collect(FoundCache& cache, void* (*cast)(Component*)) const {
  std::vector<Component*>& found = m_FoundScratch;
  found.clear();
  int types = 0;
  for (const HookList& list : m_ByType) {
    // Every component of one type casts alike, so the first live one answers for its list.
    const auto first = std::find_if(list.items.begin(), list.items.end(), [](const Component* c) { return c != nullptr; });
    if (first == list.items.end() || !cast(*first)) continue;
    ++types;
    for (auto it = first; it != list.items.end(); ++it)
      if (Component* c = *it; c && c->m_Object->ActiveInHierarchy()) found.push_back(c);
  }
  // An object's components are in attach order, which is their serials' order.
  const auto walkOrder = [](const Component* a, const Component* b) {
    if (a->m_Object != b->m_Object) return a->m_Object->m_Serial < b->m_Object->m_Serial;
    return a->m_Serial < b->m_Serial;
  };
  if (types > 1 || !std::is_sorted(found.begin(), found.end(), walkOrder)) std::sort(found.begin(), found.end(), walkOrder);
  cache.items.clear();
  for (Component* c : found) cache.items.push_back(cast(c));
}

World::~World() {
  // Tear down like a scene unload so components see OnDisable/OnDestroy.
  for (auto& o : m_Objects)
    if (o) MarkDestroyed(*o);
  SweepDestroyed();
  m_Routines.StopAll();
  m_SweepListeners.clear();
  m_FoundSubsystems.clear();
  m_Subsystems.clear();
}

inline GameObject* World::AddObject(std::unique_ptr<GameObject> made) {
  m_Objects.push_back(std::move(made));
  GameObject* obj = m_Objects.back().get();
  obj->m_Serial = m_NextObjectSerial++;
  obj->m_Index = m_Objects.size() - 1;
  obj->m_SceneId = m_ActiveSceneId;
  return obj;
}

// What SetParent comes to for a new object (a dirty leaf without components, active by itself):
// the links, and the parent's activity.
inline void World::Adopt(GameObject& obj, Transform& parent, int sceneId) {
  obj.m_SceneId = sceneId;
  Transform& t = obj.GetTransform();
  t.m_Parent = &parent;
  parent.m_Children.push_back(&t);
  ++m_Parentings;
  if (!parent.Object().m_ActiveInHierarchy) {
    obj.m_ActiveInHierarchy = false;
    StructureChanged();
  }
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  GameObject* obj = AddObject(std::make_unique<GameObject>(*this, std::move(name)));
  if (parent) Adopt(*obj, *parent, parent->Root().Object().m_SceneId);
  return obj;
}

GameObject* World::CreateChild(const std::string& name, GameObject& parent) {
  GameObject* obj = AddObject(std::make_unique<GameObject>(*this, name));
  Adopt(*obj, parent.GetTransform(), parent.m_SceneId);
  return obj;
}

void World::RegisterInHookLists(Component& c) {
  for (unsigned hooks = c.m_Hooks & ((1u << kFrameHookKinds) - 1); hooks != 0; hooks &= hooks - 1) {
    const int k = std::countr_zero(hooks);
    HookList& list = m_HookLists[k];
    c.m_HookSlot[k] = static_cast<uint32_t>(list.items.size());
    list.items.push_back(&c);
  }
}

void World::AddTypeList(uint32_t typeIndex) { m_ByType.resize(typeIndex + 1); }

// A component that can start and has something to start (see QueueStart). A type with neither
// OnStart nor frame hooks is marked at once there: the pass would only mark it (most of a level's
// components, which the first frame then need not visit).
void World::EnqueueStart(Component& c) {
  c.m_StartQueued = true;
  if (!m_InStartPass) {
    m_StartQueue.push_back({c.m_Serial, &c});  // sorted when the pass begins
    return;
  }
  // During a pass: one the cursor has passed starts next frame, as in a walk by creation order;
  // one ahead of it starts in this pass, in creation order with the rest.
  if (c.m_Serial <= m_StartCursor) {
    m_StartLater.push_back({c.m_Serial, &c});
    return;
  }
  auto at = m_StartQueue.end();
  while (at != m_StartQueue.begin() && (!(at - 1)->component || (at - 1)->serial > c.m_Serial) &&
         static_cast<size_t>(at - m_StartQueue.begin()) > m_StartIndex + 1)
    --at;
  m_StartQueue.insert(at, {c.m_Serial, &c});
}

// The object and everything below it, parents before their children (the round is put in
// creation order later). The list itself is the walk's queue: no recursion for deep trees.
void World::MarkDestroyed(GameObject& obj) {
  if (obj.m_PendingDestroy) return;
  obj.m_PendingDestroy = true;
  m_AnyDestroyPending = true;
  if (m_Marked.empty()) m_ParentingsAtMark = m_Parentings;
  size_t next = m_Marked.size();
  m_Marked.push_back({obj.m_Serial, &obj});
  for (; next < m_Marked.size(); ++next)
    for (Transform* child : m_Marked[next].object->GetTransform().Children())
      if (GameObject& c = child->Object(); !c.m_PendingDestroy) {
        c.m_PendingDestroy = true;
        m_Marked.push_back({c.m_Serial, &c});
      }
}

void World::Destroy(GameObject* obj) {
  if (obj) MarkDestroyed(*obj);
}

// Objects that a hook of the running round put under one of the round's objects (made there, or
// moved there) die with it, in the next round: they leave the parent freed now.
void World::HandOnLateChildren() {
  for (GameObject* o : m_Doomed) {
    const auto& children = o->GetTransform().Children();
    for (size_t k = children.size(); k-- > 0;) {
      GameObject& c = children[k]->Object();
      if (c.m_InSweepRound) continue;
      MarkDestroyed(c);
      children[k]->DetachFromParent();
    }
  }
}

void World::DoomLate(Component& c) {
  c.m_PendingDestroy = true;
  m_LateComponents.push_back(&c);
}

void World::Destroy(Component* c) {
  if (!c || c->m_PendingDestroy) return;
  c->m_PendingDestroy = true;
  m_AnyDestroyPending = true;
  m_MarkedComponents.push_back(c);
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  if (obj->GetTransform().Parent()) obj->GetTransform().SetParent(nullptr, true);
  obj->m_SceneId = 0;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : m_Objects)
    if (o && !o->GetTransform().Parent()) out.push_back(o.get());
  return out;
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : m_Objects)
    if (o && !o->m_PendingDestroy && o->Name() == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : m_Objects)
    if (o && !o->m_PendingDestroy && o->CompareTag(tag) && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

void World::RegisterScene(std::string name, std::function<void(World&)> build) {
  for (auto& [n, b] : m_SceneBuilders)
    if (n == name) {
      b = std::move(build);
      return;
    }
  m_SceneBuilders.emplace_back(std::move(name), std::move(build));
}

void World::LoadScene(std::string name) { m_PendingScene = std::move(name); }

void World::UnloadActiveScene() {
  for (auto& o : m_Objects)
    if (o && !o->GetTransform().Parent() && o->m_SceneId == m_ActiveSceneId) MarkDestroyed(*o);
  SweepDestroyed();
}

bool World::LoadSceneNow(const std::string& name) {
  const std::function<void(World&)>* builder = nullptr;
  for (auto& [n, b] : m_SceneBuilders)
    if (n == name) builder = &b;
  std::shared_ptr<const ObjectTemplate> scene;
  if (!builder) {
    // A scene that cannot be loaded has been reported by the store (file, place, problem).
    scene = m_Resources->LoadScene(name);
    if (!scene) return false;
  }
  UnloadActiveScene();
  m_ActiveSceneId = m_NextSceneId++;
  m_ActiveSceneName = name;
  if (builder) {
    (*builder)(*this);
  } else {
    InstantiateScene(*this, *scene);
  }
  return true;
}

void World::RunPhase(FramePhase phase, HookList& list, void (*hook)(Component&)) {
  Observe(phase);
  ++m_Walking;
  // Components added during the walk (appended) wait for their start, next frame at the earliest.
  const size_t n = list.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    if (!c || !c->m_Started || !c->m_Created) continue;
    if (!c->m_Enabled || !c->m_Object->ActiveInHierarchy()) continue;
    hook(*c);
  }
  --m_Walking;
}

void World::ApplicationPause(bool paused) {
  // Components created by a handler hear from the next notification on.
  HookList& list = m_HookLists[3];
  ++m_Walking;
  const size_t n = list.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    if (!c || !c->m_Created || !c->m_Enabled || !c->m_Object->ActiveInHierarchy()) continue;
    c->OnApplicationPause(paused);
  }
  --m_Walking;
}

void World::RunStarts() {
  Observe(FramePhase::Start);
  if (m_StartQueue.empty()) return;
  std::erase_if(m_StartQueue, [](const QueuedStart& q) { return !q.component; });
  SortStartQueue();
  // Live size: components created (or enabled) by an OnStart ahead of the cursor start in this pass.
  m_InStartPass = true;
  ++m_Walking;
  for (m_StartIndex = 0; m_StartIndex < m_StartQueue.size(); ++m_StartIndex) {
    Component* c = m_StartQueue[m_StartIndex].component;
    if (!c) continue;
    c->m_StartQueued = false;
    m_StartCursor = c->m_Serial;
    if (c->m_Started || !c->m_Created || !c->IsActiveAndEnabled()) continue;
    c->m_Started = true;
    c->OnStart();
  }
  --m_Walking;
  m_InStartPass = false;
  m_StartQueue.clear();
  m_StartQueue.swap(m_StartLater);
}

namespace {

// How far ahead a walk over scattered objects asks for the next ones (list entries).
constexpr size_t kFetchAhead = 8;

// Asks for the item kFetchAhead places after `i` of `list`, so that it is in the cache when the
// walk reaches it.
template <typename T>
void FetchAhead(const std::vector<T*>& list, size_t i) {
#if defined(__GNUC__) || defined(__clang__)
  if (i + kFetchAhead < list.size()) __builtin_prefetch(list[i + kFetchAhead]);
#else
  (void)list;
  (void)i;
#endif
}

// As above, over the first `n` items of `items`.
template <typename T>
void FetchAhead(T* const* items, size_t n, size_t i) {
#if defined(__GNUC__) || defined(__clang__)
  if (i + kFetchAhead < n) __builtin_prefetch(items[i + kFetchAhead]);
#else
  (void)items;
  (void)n;
  (void)i;
#endif
}

// Orders `items` by key when there are many and their keys (unique) lie close together: each is
// placed at its key in `slots` (kept by the caller, so it grows once) and read back in order, one
// pass instead of a comparison sort. Returns false, changing nothing, when the keys are too
// spread out for it. An empty T (value-initialised) marks a free slot; no item is empty.
template <typename T, typename Key>
bool PlaceByKey(std::vector<T>& items, std::vector<T>& slots, const Key& key) {
  if (items.size() < 256) return false;
  uint64_t lo = UINT64_MAX, hi = 0;
  for (const T& item : items) {
    lo = std::min<uint64_t>(lo, key(item));
    hi = std::max<uint64_t>(hi, key(item));
  }
  if (hi - lo >= 4 * static_cast<uint64_t>(items.size())) return false;
  slots.assign(static_cast<size_t>(hi - lo + 1), T{});
  for (const T& item : items) slots[static_cast<size_t>(key(item) - lo)] = item;
  size_t k = 0;
  for (const T& slot : slots)
    if (slot != T{}) items[k++] = slot;
  assert(k == items.size() && "two items with one key");
  return true;
}

}  // namespace

// A level's components arrive nearly in serial order: an instance's own components are attached
// after the template's children are built and created before them, so each sits a few places
// early. An insertion sort puts them back in about one pass over the queue; past a budget of
// moves (a queue far from order) the rest is placed by key or sorted.
void World::SortStartQueue() {
  std::vector<QueuedStart>& queue = m_StartQueue;
  const size_t budget = 8 * queue.size();
  size_t moved = 0;
  for (size_t i = 1; i < queue.size() && moved <= budget; ++i) {
    if (queue[i - 1].serial < queue[i].serial) continue;
    const QueuedStart item = queue[i];
    size_t at = i;
    do {
      queue[at] = queue[at - 1];
      --at;
    } while (at > 0 && queue[at - 1].serial > item.serial);
    queue[at] = item;
    moved += i - at;
  }
  if (moved <= budget) return;
  const auto bySerial = [](const QueuedStart& a, const QueuedStart& b) { return a.serial < b.serial; };
  if (std::is_sorted(queue.begin(), queue.end(), bySerial)) return;
  if (!PlaceByKey(queue, m_StartScratch, [](const QueuedStart& q) { return q.serial; }))
    std::sort(queue.begin(), queue.end(), bySerial);
}

void World::RunPhysics() {
  TimeState& t = GetTime();
  t.physicsAccumulator += t.deltaTime;
  int steps = 0;
  while (t.physicsAccumulator + 1e-7 >= t.fixedDeltaTime && steps < t.maxPhysicsStepsPerFrame) {
    const float dt = t.fixedDeltaTime;
    t.inFixedStep = true;
    RunPhase(FramePhase::FixedStep, m_HookLists[0], [](Component& c) { c.OnFixedStep(); });
    for (size_t i = 0; i < m_Subsystems.size(); ++i) m_Subsystems[i]->PhysicsStep(dt);
    t.inFixedStep = false;
    t.physicsAccumulator -= dt;
    t.fixedTime += dt;
    ++steps;
  }
  // Past the cap the backlog is dropped: a slow frame slows the game instead of spiralling.
  if (steps >= t.maxPhysicsStepsPerFrame) t.physicsAccumulator = std::min<double>(t.physicsAccumulator, t.fixedDeltaTime);
}

void World::Step(float realDt) {
  TimeState& t = GetTime();
  Observe(FramePhase::Input);
  GetInput().BeginFrame();
  t.frameCount++;
  t.unscaledDeltaTime = std::clamp(realDt, 0.0f, t.maximumDeltaTime);
  t.deltaTime = t.unscaledDeltaTime * t.timeScale;
  t.gameTime += t.deltaTime;
  t.realTime += realDt;

  RunStarts();
  RunPhysics();
  RunPhase(FramePhase::Update, m_HookLists[1], [](Component& c) { c.OnUpdate(); });
  Observe(FramePhase::Invocations);
  m_Invocations.RunDue(t.gameTime, Handles());
  Observe(FramePhase::Routines);
  m_Routines.Update(t.frameCount, t.gameTime);
  Observe(FramePhase::Animate);
  for (size_t i = 0; i < m_Subsystems.size(); ++i) m_Subsystems[i]->Animate(t.deltaTime);
  Observe(FramePhase::Tweens);
  m_Tweens->Update(t.deltaTime, t.unscaledDeltaTime);
  RunPhase(FramePhase::LateUpdate, m_HookLists[2], [](Component& c) { c.OnLateUpdate(); });
  for (size_t i = 0; i < m_Subsystems.size(); ++i) m_Subsystems[i]->LateFrame(t.deltaTime);
  for (size_t i = 0; i < m_Subsystems.size(); ++i) m_Subsystems[i]->Render();

  Observe(FramePhase::EndOfFrame);
  SweepDestroyed();
  if (!m_PendingScene.empty()) {
    std::string name;
    name.swap(m_PendingScene);
    LoadSceneNow(name);
  }
}

// The objects and components to free in this round of the sweep, in creation order (objects by
// creation, each one's components in their order), as OnDisable and OnDestroy see them.
void World::CollectDoomed() {
  m_Doomed.clear();
  m_DoomedComponents.clear();
  m_Touched.clear();
  if (m_Parentings == m_ParentingsAtMark) {
    // Nothing was parented since the first mark, so the marked objects (each with its children at
    // marking time) are the whole round: no object is read again for it.
    m_DoomedEntries.swap(m_Marked);
  } else {
    // Objects parented under a dying object after it was marked die with it. A child already
    // marked is in the list (marking and the list go together), so only the late ones are added.
    m_DoomedEntries.clear();
    for (size_t i = 0; i < m_Marked.size(); ++i) {
      const DoomedEntry e = m_Marked[i];
      m_DoomedEntries.push_back(e);
      for (Transform* child : e.object->GetTransform().Children())
        if (GameObject& c = child->Object(); !c.m_PendingDestroy) {
          c.m_PendingDestroy = true;
          m_Marked.push_back({c.m_Serial, &c});
        }
    }
  }
  m_Marked.clear();
  if (!GatherFromObjectList()) GatherFromEntries();
  if (m_MarkedComponents.empty()) return;
  // An object still pending here is one of this round's (the rounds before freed theirs).
  for (Component* c : m_MarkedComponents) {
    GameObject* o = c->m_Object;
    if (o->m_PendingDestroy) continue;
    m_DoomedComponents.push_back(c);
    if (!o->m_HasDoomedComponent) {
      o->m_HasDoomedComponent = true;
      m_Touched.push_back(o);
    }
  }
  m_MarkedComponents.clear();
  std::sort(m_DoomedComponents.begin(), m_DoomedComponents.end(), [](const Component* a, const Component* b) {
    if (a->m_Object != b->m_Object) return a->m_Object->m_Serial < b->m_Object->m_Serial;
    return a->m_Serial < b->m_Serial;
  });
}

// A round that takes most of the World (a level change) is read off the object list, which is in
// creation order: one look at each object instead of putting the round's entries in order. False,
// gathering nothing, when the round is smaller or the list does not hold every one of its objects.
bool World::GatherFromObjectList() {
  const size_t expected = m_DoomedEntries.size();
  const size_t n = m_Objects.size();
  if (expected < 256 || 2 * expected < n - m_NullObjects) return false;
  for (size_t i = 0; i < n; ++i) {
#if defined(__GNUC__) || defined(__clang__)
    if (i + kFetchAhead < n) __builtin_prefetch(m_Objects[i + kFetchAhead].get());
#endif
    GameObject* o = m_Objects[i].get();
    if (!o || !o->m_PendingDestroy) continue;
    o->m_InSweepRound = true;
    m_Doomed.push_back(o);
    for (const auto& c : o->m_Components) m_DoomedComponents.push_back(c.get());
  }
  // Every pending object is one of the round's entries (marking and the list go together).
  assert(m_Doomed.size() == expected && "a pending object outside the round, or one missing from the list");
  if (m_Doomed.size() == expected) return true;
  m_Doomed.clear();
  m_DoomedComponents.clear();
  return false;
}

// The round's objects from its entries, in the order of their serials, with their components.
// Each object is read once: what the ordering needs is in its entry.
void World::GatherFromEntries() {
  // The entries stay where they are; only their positions are put in creation order (by placing
  // when the serials lie close together), so the gathering reads them nearly in turn and nothing
  // large is moved.
  const std::vector<DoomedEntry>& entries = m_DoomedEntries;
  std::vector<uint32_t>& order = m_DoomedOrder;
  order.clear();
  uint64_t lo = UINT64_MAX, hi = 0;
  bool sorted = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    lo = std::min(lo, entries[i].serial);
    hi = std::max(hi, entries[i].serial);
    sorted = sorted && (i == 0 || entries[i - 1].serial < entries[i].serial);
  }
  if (sorted) {
    for (size_t i = 0; i < entries.size(); ++i) order.push_back(static_cast<uint32_t>(i));
  } else if (entries.size() >= 256 && hi - lo < 4 * static_cast<uint64_t>(entries.size())) {
    // Many close together (the buffer grows once; play's few are compared).
    std::vector<uint32_t>& slots = m_DoomedSlots;
    slots.assign(static_cast<size_t>(hi - lo + 1), UINT32_MAX);
    for (size_t i = 0; i < entries.size(); ++i) slots[static_cast<size_t>(entries[i].serial - lo)] = static_cast<uint32_t>(i);
    for (uint32_t slot : slots)
      if (slot != UINT32_MAX) order.push_back(slot);
  } else {
    for (size_t i = 0; i < entries.size(); ++i) order.push_back(static_cast<uint32_t>(i));
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return entries[a].serial < entries[b].serial; });
  }
  assert(order.size() == entries.size() && "two doomed objects with one serial");
  for (size_t i = 0; i < order.size(); ++i) {
#if defined(__GNUC__) || defined(__clang__)
    if (i + kFetchAhead < order.size()) __builtin_prefetch(&entries[order[i + kFetchAhead]].object->m_Components);
#endif
    GameObject* o = entries[order[i]].object;
    o->m_InSweepRound = true;
    m_Doomed.push_back(o);
    for (const auto& c : o->m_Components) m_DoomedComponents.push_back(c.get());
  }
}

// Inline: the sweep unlinks a level's components one after another.
inline void World::Unlink(Component& c) {
  HookList& byType = m_ByType[c.m_TypeIndex];
  byType.items[c.m_TypeSlot] = nullptr;
  ++byType.nulls;
  ++m_ByTypeNulls;
  // Most components are in no hook list and wait for no start.
  if (c.m_Hooks & ((1u << kFrameHookKinds) - 1)) UnlinkHooks(c);
  if (c.m_StartQueued) UnqueueStart(c);
}

void World::UnlinkHooks(Component& c) {
  for (int k = 0; k < kFrameHookKinds; ++k) {
    if (!(c.m_Hooks & (1u << k))) continue;
    HookList& list = m_HookLists[k];
    list.items[c.m_HookSlot[k]] = nullptr;
    ++list.nulls;
  }
}

void World::UnqueueStart(Component& c) {
  for (std::vector<QueuedStart>* queue : {&m_StartQueue, &m_StartLater})
    for (QueuedStart& q : *queue)
      if (q.component == &c) q.component = nullptr;
  c.m_StartQueued = false;
}

// One walk in creation order releases and unlinks each doomed component and frees each doomed
// object with its components right after, while they are in the cache. The components are
// released in the order of the round's list (a live object's own doomed ones among them, by its
// creation), which is the order the handle table hands their slots out again.
void World::FreeDoomed() {
  Component* const* comps = m_DoomedComponents.data();
  const size_t compCount = m_DoomedComponents.size();
  GameObject* const* objs = m_Doomed.data();
  const size_t objCount = m_Doomed.size();
  HandleTable& handles = MutableHandles();
  size_t next = 0;
  const auto releaseNext = [&] {
    FetchAhead(comps, compCount, next);
    if (next + kFetchAhead / 2 < compCount) handles.Prefetch(comps[next + kFetchAhead / 2]->m_Handle);
    Component& c = *comps[next++];
    handles.Release(c.m_Handle);
    c.m_Swept = true;
    Unlink(c);
  };
  // Components of live objects are in the list only when some live object is losing one.
  const bool liveOnes = !m_Touched.empty();
  for (size_t i = 0; i < objCount; ++i) {
    FetchAhead(objs, objCount, i);
    GameObject* o = objs[i];
    // Before this object's own: the doomed components of live objects made before it.
    if (liveOnes)
      while (next < compCount && comps[next]->m_Object->m_HasDoomedComponent && comps[next]->m_Object->m_Serial < o->m_Serial)
        releaseNext();
    while (next < compCount && comps[next]->m_Object == o) releaseNext();
    m_Objects[o->m_Index].reset();
    ++m_NullObjects;
  }
  while (next < compCount) releaseNext();
}

void World::SweepDestroyed() {
  // A sweep started by a hook of the running one is left to it: it loops until nothing is pending.
  if (m_Sweeping) return;
  m_Sweeping = true;
  // Each pass walks its list by index (hooks never change the lists of the running round) and
  // fetches ahead: a level's objects are scattered and larger than the cache.
  TweenEngine& tweens = *m_Tweens;
  while (m_AnyDestroyPending) {
    m_AnyDestroyPending = false;
    CollectDoomed();
    const uint64_t parentingsAtRound = m_Parentings;
    Component* const* comps = m_DoomedComponents.data();
    const size_t compCount = m_DoomedComponents.size();
    GameObject* const* objs = m_Doomed.data();
    const size_t objCount = m_Doomed.size();
    for (size_t i = 0; i < compCount; ++i) {
      FetchAhead(comps, compCount, i);
      Component* c = comps[i];
      c->m_PendingDestroy = true;
      if (c->m_EnabledNotified) {
        c->m_EnabledNotified = false;
        c->OnDisable();
      }
    }
    // A component's routines and invocations go with it. Most of a level's components never had
    // any, so each queue is searched for one only when it holds an entry of a component marked
    // for destruction (this round's are all marked by now) or has had entries added since it was
    // looked at: otherwise the search could find nothing.
    const auto doomedOwner = [this](HandleId owner) {
      const auto* c = static_cast<const Component*>(Handles().Resolve(owner));
      return c && c->m_PendingDestroy;
    };
    const bool routinesHeld = m_Routines.AnyOwner(doomedOwner);
    const uint64_t routinesStarted = m_Routines.Started();
    const bool invocationsHeld = m_Invocations.AnyOwner(doomedOwner);
    const uint64_t invocationsAdded = m_Invocations.Added();
    for (size_t i = 0; i < compCount; ++i) {
      FetchAhead(comps, compCount, i);
      Component* c = comps[i];
      if (routinesHeld || m_Routines.Started() != routinesStarted) m_Routines.StopOwner(c->m_Handle);
      if (invocationsHeld || m_Invocations.Added() != invocationsAdded) m_Invocations.CancelOwner(c->m_Handle);
      tweens.Kill(c);
      if (c->m_Created) c->OnDestroy();
    }
    // Tweens are found by their target's address: this pass reads no object.
    for (size_t i = 0; i < objCount; ++i) {
      tweens.Kill(&objs[i]->GetTransform());
      tweens.Kill(objs[i]);
    }
    if (!m_SweepListeners.empty())
      for (size_t i = 0; i < objCount; ++i)
        for (Subsystem* s : m_SweepListeners) s->OnObjectSwept(*objs[i]);
    if (m_Parentings != parentingsAtRound) HandOnLateChildren();
    // Objects leave the parents that outlive this round while every doomed one is still there to
    // be asked about; their handles are released after their components', as they always were
    // (the free slots are handed out again in that order).
    m_DoomedHandles.resize(objCount);
    for (size_t i = 0; i < objCount; ++i) {
      FetchAhead(objs, objCount, i);
      GameObject* o = objs[i];
      Transform& t = o->GetTransform();
      if (t.Parent() && !t.Parent()->Object().m_InSweepRound) t.DetachFromParent();
      m_DoomedHandles[i] = o->m_Handle;
    }
    // Their objects are freed next, with them.
    for (Component* c : m_LateComponents) {
      MutableHandles().Release(c->m_Handle);
      c->m_Swept = true;
      Unlink(*c);
    }
    m_LateComponents.clear();
    m_ObjectsFreed += objCount;
    FreeDoomed();
    for (HandleId id : m_DoomedHandles) MutableHandles().Release(id);
    for (GameObject* o : m_Touched) {
      std::erase_if(o->m_Components, [](const std::unique_ptr<Component>& c) { return c->m_Swept; });
      o->m_HasDoomedComponent = false;
    }
    if (compCount > 0) ++m_Structure;
  }
  m_Doomed.clear();
  m_DoomedComponents.clear();
  m_Touched.clear();
  m_Sweeping = false;
  if (m_Walking == 0) CompactLists();
}

void World::CompactLists() {
  const auto due = [](size_t nulls, size_t size) { return nulls > 0 && (nulls >= 64 || nulls * 4 >= size); };
  for (int k = 0; k < kFrameHookKinds; ++k) {
    HookList& list = m_HookLists[k];
    if (!due(list.nulls, list.items.size())) continue;
    std::erase(list.items, nullptr);
    for (size_t i = 0; i < list.items.size(); ++i) list.items[i]->m_HookSlot[k] = static_cast<uint32_t>(i);
    list.nulls = 0;
  }
  if (m_ByTypeNulls > 0) {
    m_ByTypeNulls = 0;
    for (HookList& list : m_ByType) {
      if (!due(list.nulls, list.items.size())) continue;
      std::erase(list.items, nullptr);
      for (size_t i = 0; i < list.items.size(); ++i) list.items[i]->m_TypeSlot = static_cast<uint32_t>(i);
      list.nulls = 0;
    }
  }
  if (due(m_NullObjects, m_Objects.size())) {
    std::erase(m_Objects, nullptr);
    for (size_t i = 0; i < m_Objects.size(); ++i) m_Objects[i]->m_Index = i;
    m_NullObjects = 0;
  }
}

uint64_t World::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (const auto& o : m_Objects) {
    if (!o) continue;
    const Transform& t = o->GetTransform();
    mix(glm::value_ptr(t.LocalPosition()), sizeof(float) * 3);
    mix(glm::value_ptr(t.LocalRotation()), sizeof(float) * 4);
    mix(glm::value_ptr(t.LocalScale()), sizeof(float) * 3);
    mix(o->Name().data(), o->Name().size());
  }
  mix(&GetTime().gameTime, sizeof(double));
  return h;
}

}  // namespace engine
