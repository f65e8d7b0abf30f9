#include "engine/scene/world.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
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
  m_Components.reserve(1024);
}

World::~World() {
  // Tear down like a scene unload so components see OnDisable/OnDestroy.
  for (auto& o : m_Objects) MarkDestroyed(*o);
  SweepDestroyed();
  m_Routines.StopAll();
  m_Subsystems.clear();
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  m_Objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* obj = m_Objects.back().get();
  obj->m_SceneId = m_ActiveSceneId;
  if (parent) {
    obj->m_SceneId = parent->Root().Object().m_SceneId;
    obj->GetTransform().SetParent(parent, false);
  }
  return obj;
}

void World::Register(Component& c) {
  m_Components.push_back(&c);
}

void World::MarkDestroyed(GameObject& obj) {
  if (obj.m_PendingDestroy) return;
  obj.m_PendingDestroy = true;
  m_AnyDestroyPending = true;
  for (Transform* child : obj.GetTransform().Children()) MarkDestroyed(child->Object());
}

void World::Destroy(GameObject* obj) {
  if (obj) MarkDestroyed(*obj);
}

void World::Destroy(Component* c) {
  if (!c || c->m_PendingDestroy) return;
  c->m_PendingDestroy = true;
  m_AnyDestroyPending = true;
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  if (obj->GetTransform().Parent()) obj->GetTransform().SetParent(nullptr, true);
  obj->m_SceneId = 0;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : m_Objects)
    if (!o->GetTransform().Parent()) out.push_back(o.get());
  return out;
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : m_Objects)
    if (!o->m_PendingDestroy && o->Name() == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : m_Objects)
    if (!o->m_PendingDestroy && o->CompareTag(tag) && o->ActiveInHierarchy()) return o.get();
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
    if (!o->GetTransform().Parent() && o->m_SceneId == m_ActiveSceneId) MarkDestroyed(*o);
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

void World::RunPhase(FramePhase phase, void (*hook)(Component&), bool needStarted) {
  Observe(phase);
  const size_t n = m_Components.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = m_Components[i];
    if (!c || (needStarted && !c->m_Started) || !c->m_Created) continue;
    if (!c->m_Enabled || !c->m_Object->ActiveInHierarchy()) continue;
    hook(*c);
  }
}

void World::ApplicationPause(bool paused) {
  // Components created by a handler hear from the next notification on.
  const size_t n = m_Components.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = m_Components[i];
    if (!c || !c->m_Created || !c->m_Enabled || !c->m_Object->ActiveInHierarchy()) continue;
    c->OnApplicationPause(paused);
  }
}

void World::RunStarts() {
  Observe(FramePhase::Start);
  // Live size: components created by an OnStart start in this same pass.
  for (size_t i = 0; i < m_Components.size(); ++i) {
    Component* c = m_Components[i];
    if (!c || c->m_Started || !c->m_Created || !c->IsActiveAndEnabled()) continue;
    c->m_Started = true;
    c->OnStart();
  }
}

void World::RunPhysics() {
  TimeState& t = GetTime();
  t.physicsAccumulator += t.deltaTime;
  int steps = 0;
  while (t.physicsAccumulator + 1e-7 >= t.fixedDeltaTime && steps < t.maxPhysicsStepsPerFrame) {
    const float dt = t.fixedDeltaTime;
    t.inFixedStep = true;
    RunPhase(FramePhase::FixedStep, [](Component& c) { c.OnFixedStep(); }, true);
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
  RunPhase(FramePhase::Update, [](Component& c) { c.OnUpdate(); }, true);
  Observe(FramePhase::Invocations);
  m_Invocations.RunDue(t.gameTime, Handles());
  Observe(FramePhase::Routines);
  m_Routines.Update(t.frameCount, t.gameTime);
  Observe(FramePhase::Animate);
  for (size_t i = 0; i < m_Subsystems.size(); ++i) m_Subsystems[i]->Animate(t.deltaTime);
  Observe(FramePhase::Tweens);
  m_Tweens->Update(t.deltaTime, t.unscaledDeltaTime);
  RunPhase(FramePhase::LateUpdate, [](Component& c) { c.OnLateUpdate(); }, true);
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

void World::SweepDestroyed() {
  // Hooks of the dying may destroy more; loop until nothing is pending.
  std::vector<GameObject*> doomed;
  std::vector<Component*> doomedComponents;
  while (m_AnyDestroyPending) {
    m_AnyDestroyPending = false;
    // Objects parented under a dying object after it was marked die with it.
    for (const auto& o : m_Objects)
      for (const Transform* p = o->GetTransform().Parent(); p && !o->m_PendingDestroy; p = p->Parent())
        if (p->Object().m_PendingDestroy) o->m_PendingDestroy = true;
    doomed.clear();
    doomedComponents.clear();
    for (const auto& o : m_Objects) {
      if (o->m_PendingDestroy) {
        doomed.push_back(o.get());
        for (const auto& c : o->m_Components) doomedComponents.push_back(c.get());
      } else {
        for (const auto& c : o->m_Components)
          if (c->m_PendingDestroy) doomedComponents.push_back(c.get());
      }
    }
    for (Component* c : doomedComponents) {
      c->m_PendingDestroy = true;
      if (c->m_EnabledNotified) {
        c->m_EnabledNotified = false;
        c->OnDisable();
      }
    }
    for (Component* c : doomedComponents) {
      m_Routines.StopOwner(c->m_Handle);
      m_Invocations.CancelOwner(c->m_Handle);
      m_Tweens->Kill(c);
      if (c->m_Created) c->OnDestroy();
    }
    for (GameObject* o : doomed) {
      m_Tweens->Kill(&o->GetTransform());
      m_Tweens->Kill(o);
      for (auto& s : m_Subsystems) s->OnObjectSwept(*o);
    }
    // Release handles and unlink, then free.
    for (Component* c : doomedComponents) {
      MutableHandles().Release(c->m_Handle);
      auto it = std::find(m_Components.begin(), m_Components.end(), c);
      if (it != m_Components.end()) {
        *it = nullptr;
        ++m_NullComponents;
      }
    }
    for (GameObject* o : doomed) {
      Transform& t = o->GetTransform();
      if (t.Parent() && !t.Parent()->Object().m_PendingDestroy) t.DetachFromParent();
      MutableHandles().Release(o->m_Handle);
    }
    for (const auto& o : m_Objects)
      if (!o->m_PendingDestroy)
        std::erase_if(o->m_Components, [](const std::unique_ptr<Component>& c) { return c->m_PendingDestroy; });
    std::erase_if(m_Objects, [](const std::unique_ptr<GameObject>& o) { return o->m_PendingDestroy; });
  }
  CompactComponents();
}

void World::CompactComponents() {
  if (m_NullComponents < 64 && m_NullComponents * 4 < m_Components.size()) return;
  std::erase(m_Components, nullptr);
  m_NullComponents = 0;
}

uint64_t World::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (const auto& o : m_Objects) {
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
