#include "engine/physics/internal/settling_world.h"

#include <cstdint>
#include <utility>

namespace engine::detail {

SettlingWorld::SettlingWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_Tree(*broadphase) {}

// What btCollisionWorld::updateSingleAabb and then btDbvtBroadphase::setAabb make of an entry
// that still holds the bare box it was made with.
bool SettlingWorld::Settle(const btCollisionObject& o, Bounds& b) const {
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo -= threshold;
  hi += threshold;
  // The update takes a huge moving object out of the simulation instead: leave that to it.
  if (!o.isStaticObject() && (hi - lo).length2() >= btScalar(1e12)) return false;
  const btDbvtVolume bare = btDbvtVolume::FromMM(b.leafMin, b.leafMax);
  btDbvtVolume leaf = btDbvtVolume::FromMM(lo, hi);
  bool moved = true;
  if (Intersect(bare, leaf)) {
    if (bare.Contain(leaf)) {
      leaf = bare;
      moved = false;
    } else {
      // The leaf gets the tree's margin, and reaches ahead along the box's motion since it was
      // made, by the prediction.
      const btVector3 delta = lo - b.boxMin;
      btVector3 velocity(((b.boxMax - b.boxMin) / 2) * m_Tree.getVelocityPrediction());
      for (int i = 0; i < 3; ++i)
        if (delta[i] < 0) velocity[i] = -velocity[i];
      leaf.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
      leaf.SignedExpand(velocity);
    }
  }
  b.leafMin = leaf.Mins();
  b.leafMax = leaf.Maxs();
  b.boxMin = lo;
  b.boxMax = hi;
  return moved;
}

void SettlingWorld::Enter(btCollisionObject& o, bool body, const btVector3& madeMin, const btVector3& madeMax,
                          bool stepFollows) {
  Bounds b{madeMin, madeMax, madeMin, madeMax};
  if (stepFollows && o.isActive() && o.isStaticOrKinematicObject() && Settle(o, b)) {
    ++m_Tree.m_updates_done;
    m_Tree.m_needcleanup = true;
  }
  m_Within = &b;
  if (body)
    addRigidBody(static_cast<btRigidBody*>(&o), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  else
    addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  m_Within = nullptr;
}

void SettlingWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
  const Bounds* b = m_Within;
  m_Within = nullptr;
  if (!b) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    return;
  }
  // btCollisionWorld::addCollisionObject, but for the broadphase entry (MakeEntries).
  o->setWorldArrayIndex(m_collisionObjects.size());
  m_collisionObjects.push_back(o);
  m_Waiting.push_back({o, *b, group, mask, ++m_Tree.m_gid});
}

void SettlingWorld::Forget(const btCollisionObject* o) {
  if (o->getBroadphaseHandle()) return;
  for (int i = 0; i < m_Waiting.size(); ++i)
    if (m_Waiting[i].object == o) {
      // The others keep the order they came in (MakeEntries spreads them by it).
      for (int k = i + 1; k < m_Waiting.size(); ++k) m_Waiting[k - 1] = m_Waiting[k];
      m_Waiting.pop_back();
      return;
    }
}

// Bullet's removeRigidBody takes the object out without the virtual call: both are covered.
void SettlingWorld::removeCollisionObject(btCollisionObject* o) {
  Forget(o);
  btDiscreteDynamicsWorld::removeCollisionObject(o);
}

void SettlingWorld::removeRigidBody(btRigidBody* body) {
  Forget(body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

namespace {
// `i` with its lowest `bits` bits in reverse order.
uint32_t Reversed(uint32_t i, int bits) {
  uint32_t r = 0;
  for (int k = 0; k < bits; ++k, i >>= 1) r = (r << 1) | (i & 1u);
  return r;
}
}  // namespace

// Adds the pairs of overlapping leaves of which at least one is new: the pairs the new proxies'
// own searches would have found (those are counted as Bullet's search counts them), each once.
struct SettlingWorld::NewPairs : btDbvt::ICollide {
  btDbvtBroadphase& tree;
  int firstUid, lastUid;  // the batch's ids; only it holds ids in this range
  NewPairs(btDbvtBroadphase& t, int first, int last) : tree(t), firstUid(first), lastUid(last) {}
  [[nodiscard]] bool IsNew(const btBroadphaseProxy* p) const { return p->m_uniqueId >= firstUid && p->m_uniqueId <= lastUid; }
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    auto* pa = static_cast<btBroadphaseProxy*>(a->data);
    auto* pb = static_cast<btBroadphaseProxy*>(b->data);
    if (!IsNew(pa) && !IsNew(pb)) return;
    if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
    tree.m_paircache->addOverlappingPair(pa, pb);
    ++tree.m_newpairs;
  }
};

void SettlingWorld::MakeEntries() {
  const auto n = static_cast<uint32_t>(m_Waiting.size());
  if (n == 0) return;
  const int lastId = m_Tree.m_gid;
  const int firstUid = m_Waiting[0].uid, lastUid = m_Waiting[static_cast<int>(n) - 1].uid;
  // A batch at least as large as the tree it enters (a level's first step) finds its pairs in one
  // walk of the tree against itself, which meets each overlapping pair of branches once instead of
  // once per new leaf below them: the same pairs, in another order in the pair list (they are
  // dispatched sorted). It needs the batch's ids to be the only ones in their range (no other
  // object entered or left while it waited), and a broadphase that searches pairs as proxies come.
  const int leaves = m_Tree.m_sets[0].m_leaves + m_Tree.m_sets[1].m_leaves;
  const bool ownIds = lastUid - firstUid + 1 == static_cast<int>(n) && m_Tree.m_gid == lastUid;
  const bool deferred = m_Tree.m_deferedcollide;
  const bool together = ownIds && !deferred && static_cast<int>(n) >= leaves;
  if (together) m_Tree.m_deferedcollide = true;  // createProxy then only inserts
  int bits = 0;
  while ((uint32_t{1} << bits) < n) ++bits;
  // Bit-reversed order: every half of the batch, then every quarter, and so on.
  for (uint32_t k = 0; k < (uint32_t{1} << bits); ++k) {
    const uint32_t i = Reversed(k, bits);
    if (i >= n) continue;
    const Waiting& w = m_Waiting[static_cast<int>(i)];
    btCollisionObject& o = *w.object;
    m_Tree.m_gid = w.uid - 1;  // createProxy takes the next id
    btBroadphaseProxy* proxy = m_Tree.createProxy(w.bounds.leafMin, w.bounds.leafMax, o.getCollisionShape()->getShapeType(),
                                                  &o, w.group, w.mask, m_dispatcher1);
    proxy->m_aabbMin = w.bounds.boxMin;
    proxy->m_aabbMax = w.bounds.boxMax;
    o.setBroadphaseHandle(proxy);
  }
  m_Tree.m_gid = lastId;
  m_Tree.m_deferedcollide = deferred;
  if (together) {
    NewPairs pairs(m_Tree, firstUid, lastUid);
    btDbvt& moving = m_Tree.m_sets[0];
    moving.collideTTpersistentStack(moving.m_root, moving.m_root, pairs);
    moving.collideTTpersistentStack(moving.m_root, m_Tree.m_sets[1].m_root, pairs);
  }
  m_Waiting.resize(0);
}

}  // namespace engine::detail
