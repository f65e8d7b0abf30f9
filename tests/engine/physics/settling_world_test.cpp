// An object that enters with the entry the next step's broadphase update would give it ends that
// step with the same broadphase as one that entered with its bare box: the same leaves, boxes,
// stages and pairs, and the same poses after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/physics/internal/settling_world.h"

// For gtest's messages (found by argument lookup: btVector3 is in the global namespace).
void PrintTo(const btVector3& v, std::ostream* os) { *os << "(" << v.x() << ", " << v.y() << ", " << v.z() << ")"; }

namespace {

using engine::detail::SettlingWorld;

enum class Kind { StaticAsleep, CarriedTrigger, KinematicBody, KinematicBodyAsleep, DynamicBody };

struct Piece {
  Kind kind;
  btVector3 at;     // where it is made
  btVector3 moved;  // where the step finds it
  bool box = true;  // else a sphere
};

// Bullet's world as the physics scene sets it up: a tree broadphase reaching ahead, static boxes
// refreshed only when moved, pairs dispatched in sorted order.
template <typename World>
struct Physics {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<World> world;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  Physics() {
    broadphase.setVelocityPrediction(2.0f);
    world = std::make_unique<World>(&dispatcher, &broadphase, &solver, &config);
    world->setForceUpdateAllAabbs(false);
    world->getDispatchInfo().m_deterministicOverlappingPairs = true;
  }
  ~Physics() {
    for (auto& o : objects) {
      if (auto* rb = btRigidBody::upcast(o.get()))
        world->removeRigidBody(rb);
      else
        world->removeCollisionObject(o.get());
    }
  }

  // Made at p.at, not yet in the world.
  btCollisionObject& Make(const Piece& p) {
    if (p.box)
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.4f, 0.95f, 0.4f)));
    else
      shapes.push_back(std::make_unique<btSphereShape>(0.3f));
    btCollisionShape* shape = shapes.back().get();
    if (p.kind == Kind::KinematicBody || p.kind == Kind::KinematicBodyAsleep || p.kind == Kind::DynamicBody) {
      const float mass = p.kind == Kind::DynamicBody ? 70.0f : 0.0f;
      btVector3 inertia(0, 0, 0);
      if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
      auto rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
      if (p.kind != Kind::DynamicBody) {
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->forceActivationState(p.kind == Kind::KinematicBody ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      } else {
        rb->setLinearVelocity(btVector3(0, 0, 4));  // thrown: its box reaches where the step takes it
      }
      objects.push_back(std::move(rb));
    } else {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape);
      o->setCollisionFlags(p.kind == Kind::CarriedTrigger
                               ? btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE
                               : btCollisionObject::CF_STATIC_OBJECT);
      o->forceActivationState(p.kind == Kind::CarriedTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      objects.push_back(std::move(o));
    }
    MoveTo(*objects.back(), p.at);
    return *objects.back();
  }
  static void MoveTo(btCollisionObject& o, const btVector3& to) {
    btTransform t = btTransform::getIdentity();
    t.setOrigin(to);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
  }
};

struct Entry {
  int uid, stage;
  btVector3 leafMin, leafMax, boxMin, boxMax, position;
};

template <typename World>
std::vector<Entry> Entries(Physics<World>& p) {
  std::vector<Entry> out;
  for (auto& o : p.objects) {
    const auto* proxy = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
    out.push_back({proxy->m_uniqueId, proxy->stage, proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs(), proxy->m_aabbMin,
                   proxy->m_aabbMax, o->getWorldTransform().getOrigin()});
  }
  return out;
}

template <typename World>
std::vector<std::pair<int, int>> Pairs(Physics<World>& p) {
  std::vector<std::pair<int, int>> out;
  const btBroadphasePairArray& pairs = p.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    const int a = pairs[i].m_pProxy0->m_uniqueId, b = pairs[i].m_pProxy1->m_uniqueId;
    out.emplace_back(std::min(a, b), std::max(a, b));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Pieces of a level made in one sync, close together: the ground, a walker that moved forward
// since it was made with its carried trigger, one that stepped back and aside, one teleported
// far off, a round one, a body asleep, a falling body, a static ball.
const std::vector<Piece> kLevel = {
    {Kind::StaticAsleep, {0, -0.5f, 0}, {0, -0.5f, 0}},
    {Kind::KinematicBody, {0, 1, 0}, {0, 1, 0.06f}},
    {Kind::CarriedTrigger, {0, 0.2f, 0}, {0, 0.2f, 0.06f}, false},
    {Kind::KinematicBody, {1, 1, 0}, {0.97f, 1, -0.01f}},
    {Kind::KinematicBody, {2, 1, 0}, {40, 1, 0}},
    {Kind::KinematicBody, {3, 1, 0}, {3, 1, 0}, false},
    {Kind::KinematicBodyAsleep, {0.5f, 1, 0}, {0.5f, 1, 0}},
    {Kind::DynamicBody, {1.5f, 3, 0}, {1.5f, 3, 0}},
    {Kind::StaticAsleep, {-1, 0.5f, 0}, {-1, 0.5f, 0}, false},
};

void ExpectSame(const Entry& got, const Entry& want) {
  EXPECT_EQ(got.uid, want.uid);
  EXPECT_EQ(got.stage, want.stage);
  EXPECT_EQ(got.leafMin, want.leafMin);
  EXPECT_EQ(got.leafMax, want.leafMax);
  EXPECT_EQ(got.boxMin, want.boxMin);
  EXPECT_EQ(got.boxMax, want.boxMax);
  EXPECT_EQ(got.position, want.position);
}

using BareWorld = Physics<btDiscreteDynamicsWorld>;
using Settled = Physics<SettlingWorld>;

template <typename World>
void Add(Physics<World>& p, btCollisionObject& o) {
  if (auto* rb = btRigidBody::upcast(&o))
    p.world->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  else
    p.world->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

// Makes `piece` in both worlds and moves it where the step finds it: the bare world adds it as
// Bullet does, the settling one lets it wait for MakeEntries with the box it was made with.
void EnterBoth(BareWorld& bare, Settled& settled, const Piece& piece, bool stepFollows) {
  btCollisionObject& b = bare.Make(piece);
  Add(bare, b);
  BareWorld::MoveTo(b, piece.moved);
  btCollisionObject& s = settled.Make(piece);
  btVector3 lo, hi;
  s.getCollisionShape()->getAabb(s.getWorldTransform(), lo, hi);
  Settled::MoveTo(s, piece.moved);
  settled.world->Enter(s, btRigidBody::upcast(&s) != nullptr, lo, hi, stepFollows);
}

// Steps both worlds `steps` times, expecting the same entries and pairs after each step.
void ExpectSameSteps(BareWorld& bare, Settled& settled, int steps) {
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE(testing::Message() << "after step " << step);
    bare.world->stepSimulation(0.02f, 1, 0.02f);
    settled.world->stepSimulation(0.02f, 1, 0.02f);
    const std::vector<Entry> want = Entries(bare), got = Entries(settled);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "piece " << i);
      ExpectSame(got[i], want[i]);
    }
    EXPECT_EQ(Pairs(settled), Pairs(bare));
  }
}

TEST(SettlingWorld, AnEntryMadeForTheStepEndsItAsTheBareEntryDoes) {
  for (const bool stepFollows : {true, false}) {
    SCOPED_TRACE(stepFollows ? "a step follows" : "no step promised");
    BareWorld bare;
    Settled settled;
    for (const Piece& piece : kLevel) EnterBoth(bare, settled, piece, stepFollows);
    settled.world->MakeEntries();
    ExpectSameSteps(bare, settled, 3);
  }
}

// A batch entering a world that already holds objects (still moving in the tree, and settled
// static ones) finds its pairs with them and among itself, however large it is against the tree.
TEST(SettlingWorld, ABatchFindsItsPairsWithTheObjectsAlreadyIn) {
  for (const int entering : {2, 6, 12, 30}) {
    SCOPED_TRACE(testing::Message() << entering << " entering 8 in the world");
    BareWorld bare;
    Settled settled;
    // A row of walkers on a ground of static tiles, with a tile far off that nothing meets.
    std::vector<Piece> before, batch;
    for (int i = 0; i < 4; ++i) before.push_back({Kind::StaticAsleep, {1.5f * i, -0.5f, 0}, {1.5f * i, -0.5f, 0}});
    before.push_back({Kind::StaticAsleep, {0, -0.5f, 50}, {0, -0.5f, 50}});
    for (int i = 0; i < 3; ++i) before.push_back({Kind::KinematicBody, {1.5f * i, 1, 0}, {1.5f * i, 1, 0.02f}});
    for (int i = 0; i < entering; ++i) {
      const float x = 0.35f * static_cast<float>(i);
      batch.push_back({i % 3 == 0 ? Kind::CarriedTrigger : Kind::KinematicBody, {x, 0.4f, 0.3f}, {x, 0.4f, 0.33f}, i % 2 == 0});
    }
    for (const Piece& piece : before) {
      Add(bare, bare.Make(piece));
      Add(settled, settled.Make(piece));
    }
    // Long enough for the static tiles to leave the tree of moving leaves.
    for (int step = 0; step < 4; ++step) {
      bare.world->stepSimulation(0.02f, 1, 0.02f);
      settled.world->stepSimulation(0.02f, 1, 0.02f);
    }
    ASSERT_GT(settled.broadphase.m_sets[1].m_leaves, 0);
    for (const Piece& piece : batch) EnterBoth(bare, settled, piece, true);
    settled.world->MakeEntries();
    ExpectSameSteps(bare, settled, 2);
  }
}

// An object taken out again before the entries are made gets none, and leaves the others theirs.
TEST(SettlingWorld, AnObjectRemovedWhileWaitingGetsNoEntry) {
  for (const bool body : {false, true}) {
    SCOPED_TRACE(body ? "a body" : "a collider");
    Physics<SettlingWorld> p;
    const Kind kind = body ? Kind::KinematicBody : Kind::CarriedTrigger;
    for (const float x : {0.0f, 0.5f, 1.0f}) {
      btCollisionObject& o = p.Make({kind, {x, 0, 0}, {x, 0, 0}});
      btVector3 lo, hi;
      o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
      p.world->Enter(o, body, lo, hi, true);
    }
    btCollisionObject& gone = *p.objects[1];
    if (auto* rb = btRigidBody::upcast(&gone))
      p.world->removeRigidBody(rb);
    else
      p.world->removeCollisionObject(&gone);
    p.world->MakeEntries();
    p.world->stepSimulation(0.02f, 1, 0.02f);
    EXPECT_EQ(gone.getBroadphaseHandle(), nullptr);
    EXPECT_EQ(p.world->getNumCollisionObjects(), 2);
    ASSERT_NE(p.objects[0]->getBroadphaseHandle(), nullptr);
    ASSERT_NE(p.objects[2]->getBroadphaseHandle(), nullptr);
    EXPECT_LT(p.objects[0]->getBroadphaseHandle()->m_uniqueId, p.objects[2]->getBroadphaseHandle()->m_uniqueId);
    EXPECT_EQ(Pairs(p), (std::vector<std::pair<int, int>>{{p.objects[0]->getBroadphaseHandle()->m_uniqueId,
                                                           p.objects[2]->getBroadphaseHandle()->m_uniqueId}}));
  }
}

TEST(SettlingWorld, StepsWithTellsWhetherTheNextStepRuns) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SettlingWorld world(&dispatcher, &broadphase, &solver, &config);
  for (const float dt : {0.02f, 1.0f / 60.0f, 0.0001f}) {
    EXPECT_TRUE(world.StepsWith(dt));
    EXPECT_EQ(world.stepSimulation(dt, 1, dt), 1);
  }
}

}  // namespace
