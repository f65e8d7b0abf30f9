#include "engine/physics/internal/bullet_scene.h"
#include "engine/physics/ragdoll.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {
namespace {

constexpr float kLinearSlop = 0.005f;  // world units
constexpr float kBroadphasePrediction = 2.0f;  // of a proxy's half size, along its motion

// Per-step pair rules that Bullet's own filters cannot express: bodies never touch solid
// colliders of bodies parented below them.
class FilteringDispatcher : public btCollisionDispatcher {
 public:
  FilteringDispatcher(btCollisionConfiguration* config, const BulletScene& scene)
      : btCollisionDispatcher(config), m_Scene(scene) {
    // Kinematic triggers meet static triggers on purpose; silence the debug-build warning.
    setDispatcherFlags(getDispatcherFlags() | CD_STATIC_STATIC_REPORTED);
  }
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsCollision(a, b) && !m_Scene.AttachedByHierarchy(a, b);
  }
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsResponse(a, b) && !m_Scene.AttachedByHierarchy(a, b);
  }

 private:
  const BulletScene& m_Scene;
};

// Trigger pairs get no contact response, so Bullet's persistent contact points are never pushed
// apart: refreshed along their old normal, a point stays "penetrating" while a body moves right
// through the volume, until the bounding boxes part. Trigger pairs therefore start every
// narrowphase from an empty manifold and report only what overlaps now. Pairs that will not be
// processed this step (both sides asleep) keep their points: nothing has moved.
void TriggerAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (pair.m_algorithm && (!o0->hasContactResponse() || !o1->hasContactResponse()) &&
      dispatcher.needsCollision(o0, o1)) {
    static btManifoldArray manifolds;  // reused: the physics runs on the main thread only
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Leaf shapes of compounds carry their ColliderSlot: the layer matrix applies per collider.
bool ChildShapesMayMeet(const btCollisionShape* a, const btCollisionShape* b) {
  const auto* ca = static_cast<const ColliderSlot*>(a->getUserPointer());
  const auto* cb = static_cast<const ColliderSlot*>(b->getUserPointer());
  if (!ca || !cb) return true;
  return ca->scene->LayersCollide(ca->layer, cb->layer);
}

// Bullet allocates from the engine's recycling heap, so that play does not reach the system
// allocator. Installed before the first Bullet object of the process: Bullet's hook is global,
// and every block must go back to the heap it came from.
void UseBlockHeapForBullet() {
  static const bool installed = [] {
    btAlignedAllocSetCustom(&BlockAlloc, &BlockFree);
    return true;
  }();
  (void)installed;
}

}  // namespace

// Which collision objects may form a pair at all (evaluated when their bounds first overlap).
struct BroadphaseFilter : btOverlapFilterCallback {
  explicit BroadphaseFilter(const BulletScene& scene) : m_Scene(scene) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const auto* t0 = static_cast<const ObjectTag*>(o0->getUserPointer());
    const auto* t1 = static_cast<const ObjectTag*>(o1->getUserPointer());
    return t0 && t1 && m_Scene.ObjectsMayMeet(*t0, *t1);
  }
  const BulletScene& m_Scene;
};

ColliderSlot* LeafCollider(const btCollisionObject* obj, int childIndex) {
  const auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
  if (!tag) return nullptr;
  if (tag->collider) return tag->collider;
  const btCollisionShape* shape = obj->getCollisionShape();
  if (!tag->body || !shape) return nullptr;
  if (!shape->isCompound()) return static_cast<ColliderSlot*>(shape->getUserPointer());
  const auto& compound = static_cast<const btCompoundShape&>(*shape);
  const int n = compound.getNumChildShapes();
  if (childIndex < 0 || childIndex >= n) {
    if (n != 1) return nullptr;
    childIndex = 0;
  }
  return static_cast<ColliderSlot*>(compound.getChildShape(childIndex)->getUserPointer());
}

BulletScene::BulletScene(PhysicsWorld& owner, const glm::vec3& gravity) : m_Owner(owner), m_Gravity(gravity) {
  UseBlockHeapForBullet();
  std::fill(std::begin(m_LayerMatrix), std::end(m_LayerMatrix), 0xffffffffu);
  m_Config = std::make_unique<btDefaultCollisionConfiguration>();
  m_Dispatcher = std::make_unique<FilteringDispatcher>(m_Config.get(), *this);
  m_Dispatcher->setNearCallback(&TriggerAwareNearCallback);
  auto broadphase = std::make_unique<btDbvtBroadphase>();
  // A moving proxy's box in the tree reaches ahead by twice its half size along its motion, so a
  // carrier walking a few centimetres a step is re-inserted (and its new pairs searched) every
  // several steps instead of every step. Only which boxes the broadphase pairs changes: pairs
  // that do not touch get no contact points, and the pairs are dispatched in sorted order.
  broadphase->setVelocityPrediction(kBroadphasePrediction);
  m_Tree = broadphase.get();
  m_Broadphase = std::move(broadphase);
  m_Filter = std::make_unique<BroadphaseFilter>(*this);
  m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_Filter.get());
  m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m_World = std::make_unique<SettlingWorld>(m_Dispatcher.get(), m_Tree, m_Solver.get(), m_Config.get());
  m_World->setGravity(ToBt(gravity));
  // Static colliders sleep; their bounds are refreshed by the sync when they move.
  m_World->setForceUpdateAllAabbs(false);
  m_World->getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Resting contacts settle a few millimetres deep instead of at a zero gap: Bullet's compound
  // algorithm drops a child's contacts as soon as the gap turns positive.
  m_World->getSolverInfo().m_linearSlop = kLinearSlop;
  gCompoundChildShapePairCallback = &ChildShapesMayMeet;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMayMeet;
}

BulletScene::~BulletScene() {
  for (auto& j : m_Joints.items) {
    if (!j) continue;
    DropConstraint(*j);
    j->component->m_Slot = nullptr;
    j->component->m_Physics = nullptr;
  }
  for (auto& b : m_Bodies.items) {
    if (!b) continue;
    if (b->inWorld) m_World->removeRigidBody(b->rb.get());
    b->component->m_Slot = nullptr;
    b->component->m_Physics = nullptr;
  }
  for (auto& c : m_Colliders.items) {
    if (!c) continue;
    if (c->object) m_World->removeCollisionObject(c->object.get());
    c->component->m_Slot = nullptr;
    c->component->m_Physics = nullptr;
  }
  m_Joints.items.clear();
  m_Bodies.items.clear();
  m_Colliders.items.clear();
}

void BulletScene::AddCollider(Collider& c) {
  if (c.m_Slot) return;
  m_Handles = &c.Handles();
  auto slot = std::make_unique<ColliderSlot>();
  slot->scene = this;
  slot->component = &c;
  slot->serial = m_NextSerial++;
  slot->tag.collider = slot.get();
  c.m_Slot = slot.get();
  c.m_Physics = &m_Owner;
  m_GameWorld = &c.GetWorld();
  m_Colliders.Add(std::move(slot));
}

void BulletScene::RemoveCollider(Collider& c) {
  ColliderSlot* s = c.m_Slot;
  if (!s) return;
  Unplace(*s);
  SetOwner(*s, nullptr);
  c.m_Slot = nullptr;
  m_Colliders.Remove(s);
}

void BulletScene::AddBody(Rigidbody& b) {
  if (b.m_Slot) return;
  m_Handles = &b.Handles();
  auto slot = std::make_unique<BodySlot>();
  slot->scene = this;
  slot->component = &b;
  slot->serial = m_NextSerial++;
  slot->tag.body = slot.get();
  b.m_Slot = slot.get();
  b.m_Physics = &m_Owner;
  m_GameWorld = &b.GetWorld();
  m_Bodies.Add(std::move(slot));
  // Colliders placed below it may now belong to it.
  if (b.Object().CreationSerial() <= m_SyncedObjects) InvalidateOwners(b.GetTransform());
}

void BulletScene::RemoveBody(Rigidbody& body) {
  BodySlot* b = body.m_Slot;
  if (!b) return;
  DetachBody(*b);
  for (ColliderSlot* c : b->owned) {
    if (c->object) {
      m_World->removeCollisionObject(c->object.get());
      c->object.reset();
    }
    c->member = false;
    c->placed = false;
    c->owner = nullptr;
  }
  b->owned.clear();
  for (JointSlot* j : b->joints) {
    if (j->a == b) j->a = nullptr;
    if (j->b == b) j->b = nullptr;
  }
  b->joints.clear();
  body.m_Slot = nullptr;
  // Only its own colliders change hands (unplaced above, they look for a body at the next sync).
  m_Bodies.Remove(b);
}

void BulletScene::AddJoint(CharacterJoint& j) {
  if (j.m_Slot) return;
  auto slot = std::make_unique<JointSlot>();
  slot->component = &j;
  j.m_Slot = slot.get();
  j.m_Physics = &m_Owner;
  m_Joints.Add(std::move(slot));
}

void BulletScene::RemoveJoint(CharacterJoint& j) {
  JointSlot* s = j.m_Slot;
  if (!s) return;
  DropConstraint(*s);
  SetJointBodies(*s, nullptr, nullptr);
  j.m_Slot = nullptr;
  m_Joints.Remove(s);
}

void BulletScene::SetOwner(ColliderSlot& c, BodySlot* owner) {
  if (c.owner == owner) return;
  if (c.owner) std::erase(c.owner->owned, &c);
  c.owner = owner;
  if (owner) owner->owned.push_back(&c);
}

void BulletScene::SetJointBodies(JointSlot& j, BodySlot* a, BodySlot* b) {
  for (BodySlot* old : {j.a, j.b})
    if (old && old != a && old != b) std::erase(old->joints, &j);
  for (BodySlot* now : {a, b})
    if (now && now != j.a && now != j.b) now->joints.push_back(&j);
  j.a = a;
  j.b = b;
}

void BulletScene::InvalidateOwners(const Transform& t) {
  for (const auto& comp : t.Object().Components())
    if (auto* col = dynamic_cast<Collider*>(comp.get()); col && col->m_Slot && col->m_Slot->scene == this)
      col->m_Slot->resolve = true;
  for (const Transform* child : t.Children()) InvalidateOwners(*child);
}

void BulletScene::Step(float dt) {
  if (m_InStep) {
    Log::Error("physics: a step was requested from inside a contact callback; ignored");
    return;
  }
  if (!(dt > 0.0f)) return;
  m_InStep = true;
  m_StepDt = dt;
  Sync(true);
  m_StepDt = 0.0f;
  for (auto& b : m_Bodies.items)
    if (b) b->velocityBeforeStep = b->inWorld && !b->kinematic ? ToGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
  // One step of exactly dt: no accumulator, no interpolation, no internal sub-steps.
  m_World->stepSimulation(dt, 1, dt);
  for (auto& b : m_Bodies.items)
    if (b && b->inWorld && b->kinematic) b->velocityBeforeStep = ToGlm(b->rb->getLinearVelocity());
  WriteBack();
  CollectContacts(m_Scratch);
  DispatchContacts(m_Scratch);
  m_InStep = false;
}

void BulletScene::SetGravity(const glm::vec3& g) {
  m_Gravity = g;
  m_World->setGravity(ToBt(g));
  // Bullet only updates awake bodies; sleeping ones must feel the change too.
  for (auto& b : m_Bodies.items) {
    if (!b || !b->inWorld || b->kinematic || !b->useGravity) continue;
    b->rb->setGravity(ToBt(g));
    b->rb->activate(true);
  }
}

void BulletScene::SetLayerCollision(int a, int b, bool collide) {
  a &= 31;
  b &= 31;
  const bool was = LayersCollide(a, b);
  if (collide) {
    m_LayerMatrix[a] |= 1u << b;
    m_LayerMatrix[b] |= 1u << a;
  } else {
    m_LayerMatrix[a] &= ~(1u << b);
    m_LayerMatrix[b] &= ~(1u << a);
  }
  if (was != collide) m_MatrixChanged = true;
}

bool BulletScene::LayerBitsMeet(uint32_t a, uint32_t b) const {
  for (int layer = 0; a; ++layer, a >>= 1)
    if ((a & 1u) && (m_LayerMatrix[layer] & b)) return true;
  return false;
}

namespace {
struct PairSide {
  const BodySlot* owner = nullptr;
  bool trigger = false;
  bool dynamic = false;
  uint32_t layers = 0;
};
PairSide SideOf(const ObjectTag& t) {
  PairSide s;
  if (t.body) {
    s.owner = t.body;
    s.dynamic = !t.body->kinematic;
    s.layers = t.body->layerBits;
  } else if (t.collider) {
    s.owner = t.collider->owner;
    s.trigger = t.collider->trigger;
    s.layers = 1u << (t.collider->layer & 31);
  }
  return s;
}
}  // namespace

bool BulletScene::ObjectsMayMeet(const ObjectTag& ta, const ObjectTag& tb) const {
  const PairSide a = SideOf(ta);
  const PairSide b = SideOf(tb);
  if (a.owner && a.owner == b.owner) return false;
  if (!LayerBitsMeet(a.layers, b.layers)) return false;
  if (a.trigger || b.trigger) return a.owner || b.owner;
  return a.dynamic || b.dynamic;
}

bool BulletScene::AttachedByHierarchy(const btCollisionObject* a, const btCollisionObject* b) const {
  const auto* ta = static_cast<const ObjectTag*>(a->getUserPointer());
  const auto* tb = static_cast<const ObjectTag*>(b->getUserPointer());
  if (!ta || !tb || !ta->body || !tb->body) return false;
  // Bones of one ragdoll overlap at their joints and must not push each other apart; bodies that
  // only happen to hang in one hierarchy (a carrier carried under the player) still meet.
  const Ragdoll* ra = ta->body->component->Object().GetComponentInParent<Ragdoll>();
  if (!ra || ra != tb->body->component->Object().GetComponentInParent<Ragdoll>()) return false;
  const Transform& x = ta->body->component->GetTransform();
  const Transform& y = tb->body->component->GetTransform();
  return x.IsChildOf(y) || y.IsChildOf(x);
}

glm::vec3 BulletScene::BodyVelocity(const BodySlot& b) {
  return b.rb ? ToGlm(b.rb->getLinearVelocity()) : glm::vec3(0.0f);
}

}  // namespace engine::detail
