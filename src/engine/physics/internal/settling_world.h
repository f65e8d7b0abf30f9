#pragma once
// Bullet's dynamics world, able to take a new object in with the broadphase entry that the next
// step's first update would give it. An object enters the broadphase with the bare box of its
// shape; the step's update then grows it by the contact threshold, and the tree's leaf by the
// motion prediction, which takes the leaf out of the tree, puts it back and searches its pairs a
// second time. A level's hundreds of new objects entering at once paid that twice over.
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

class SettlingWorld : public btDiscreteDynamicsWorld {
 public:
  SettlingWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);

  // Whether stepSimulation(dt, 1, dt) runs a step now (none while its clock is behind by rounding).
  [[nodiscard]] bool StepsWith(btScalar dt) const { return m_localTime + dt >= dt; }

  // Adds `o` (a btRigidBody when `body`, which addRigidBody then sets up) as Bullet would have
  // when it was made, `madeMin`/`madeMax` being its shape's box then; its broadphase entry waits
  // for MakeEntries. With `stepFollows` (the next step comes right after MakeEntries, with the
  // pose `o` has now), an object that step's update refreshes (awake, static or kinematic: a
  // dynamic body's box also covers the motion predicted in the step) enters with the entry that
  // update gives it, which then finds it in place; the broadphase ends the step as it would have,
  // but for the order of its tree and of its pair list (the pairs are dispatched in sorted order).
  void Enter(btCollisionObject& o, bool body, const btVector3& madeMin, const btVector3& madeMax, bool stepFollows);
  // Puts the waiting objects in the broadphase with the ids they would have had, entering one at
  // a time as they came. They go into the tree spread over the batch, not in the order they came:
  // a level's objects come along the road, and a tree grown in that order is a long comb that
  // every later insertion and pair search walks down.
  void MakeEntries();

  void addCollisionObject(btCollisionObject* o, int group, int mask) override;
  // These also take back an object still waiting for its entry (none is made for it).
  void removeCollisionObject(btCollisionObject* o) override;
  void removeRigidBody(btRigidBody* body) override;

 private:
  struct Bounds {
    btVector3 leafMin, leafMax;  // the box the tree holds
    btVector3 boxMin, boxMax;    // the object's own box
  };
  // Turns the bare entry `b` into the one the step's update makes of it; returns whether that
  // update moves the leaf (which the broadphase counts, and cleans its pairs up after).
  bool Settle(const btCollisionObject& o, Bounds& b) const;
  void Forget(const btCollisionObject* o);
  struct NewPairs;

  struct Waiting {
    btCollisionObject* object;
    Bounds bounds;
    int group, mask;
    int uid;  // the broadphase id it would have had
  };

  btDbvtBroadphase& m_Tree;
  const Bounds* m_Within = nullptr;  // for the add in progress
  btAlignedObjectArray<Waiting> m_Waiting;  // Bullet's array: aligned, and from the physics' heap
};

}  // namespace engine::detail
