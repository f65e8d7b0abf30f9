#include "engine/physics/internal/settling_world.h"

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
  // btCollisionWorld::addCollisionObject, with the entry given instead of the bare box now.
  o->setWorldArrayIndex(m_collisionObjects.size());
  m_collisionObjects.push_back(o);
  btBroadphaseProxy* proxy = getBroadphase()->createProxy(b->leafMin, b->leafMax, o->getCollisionShape()->getShapeType(),
                                                          o, group, mask, m_dispatcher1);
  proxy->m_aabbMin = b->boxMin;
  proxy->m_aabbMax = b->boxMax;
  o->setBroadphaseHandle(proxy);
}

}  // namespace engine::detail
