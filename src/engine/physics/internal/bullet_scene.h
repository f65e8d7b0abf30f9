#pragma once
// The Bullet side of a PhysicsWorld. Only the physics module includes this header.
//
// Mapping: each enabled Rigidbody is one btRigidBody. With one solid collider its shape is that
// collider's; with several, a btCompoundShape holds them (in the body's unscaled object frame,
// shifted to the centre of mass). Every trigger
// and every static solid collider is a btCollisionObject of its own; a trigger that belongs to a
// body is kinematic and follows its transform. Collision objects carry an ObjectTag in their user
// pointer, leaf shapes their ColliderSlot, so contacts and queries map back to colliders.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/collider.h"
#include "engine/core/block_heap.h"
#include "engine/physics/internal/settling_world.h"
#include "engine/physics/physics.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

namespace engine {
class World;
class CharacterJoint;
class PhysicsWorld;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

class BulletScene;
struct BodySlot;
struct ColliderSlot;
struct JointSlot;

// What a slot last read from its transform's pose: the transform's PoseVersion then, valid only
// when `seen` (the pose was read while the transform's matrix was current, and was a number: a
// NaN never compares equal, so it is read again).
struct PoseSeen {
  uint32_t version = 0;
  bool seen = false;
  [[nodiscard]] bool Same(const Transform& t) const { return seen && version == t.PoseVersion(); }
  void Note(const Transform& t, bool isNumber) {
    version = t.PoseVersion();
    seen = isNumber && t.WorldCurrent();
  }
};

struct ObjectTag {
  BodySlot* body = nullptr;          // the collision object is this body's compound
  ColliderSlot* collider = nullptr;  // the collision object is this standalone collider
};

struct ColliderSlot : BlockPooled {
  BulletScene* scene = nullptr;
  Collider* component = nullptr;
  uint64_t serial = 0;  // order of switching on; contact keys and query order
  size_t index = 0;     // in the scene's list
  // Placement as applied to Bullet.
  bool placed = false;
  BodySlot* owner = nullptr;
  bool resolve = true;                  // a body was added or removed at or above it
  BlockVector<const Transform*> chain;  // this transform up to the owner's (or the root)
  ShapeDesc shape{};
  std::unique_ptr<btCollisionShape> btShape;
  bool trigger = false;
  int layer = 0;
  bool member = false;                        // a child of owner's compound
  glm::vec3 localPosition{0.0f};              // member: pose in the body's unscaled object frame
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  int childIndex = -1;
  std::unique_ptr<btCollisionObject> object;  // standalone (trigger, or static solid)
  ObjectTag tag;
  glm::vec3 worldPosition{0.0f};              // standalone: pose last given to Bullet
  glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 worldCenter{0.0f};                // standalone: the Center it was made from
  PoseSeen pose;                              // standalone: the transform's pose it was made from
};

struct BodySlot : BlockPooled {
  BulletScene* scene = nullptr;
  Rigidbody* component = nullptr;
  uint64_t serial = 0;
  size_t index = 0;  // in the scene's list
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;  // null when the body has exactly one collider
  BlockVector<ColliderSlot*> members;  // solid colliders, in serial order after a rebuild
  BlockVector<ColliderSlot*> owned;    // every collider whose owner this is (members and triggers)
  BlockVector<JointSlot*> joints;      // joints whose a or b this is
  ObjectTag tag;
  btTransform com = btTransform::getIdentity();  // centre-of-mass frame in the object frame
  bool dirty = true;                             // needs a rebuild before the next use
  bool inWorld = false;
  uint32_t version = 0;                          // bumped at every rebuild (joints follow)
  uint32_t layerBits = 0;                        // layers of the members
  // Applied parameters.
  bool kinematic = false;
  bool useGravity = true;
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.0f;
  // The transform's pose when last synced or written back (moves by code are detected against it).
  glm::vec3 lastPosition{0.0f};
  glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  PoseSeen pose;  // the transform's pose that lastPosition and lastRotation were read from
  glm::vec3 velocityBeforeStep{0.0f};
  int liveJoints = 0;  // constraints currently built on this body
  bool awake = false;  // was simulated awake at the last write-back
  int depth = 0;       // hierarchy depth, for writing parents before children
};

struct JointSlot : BlockPooled {
  CharacterJoint* component = nullptr;
  size_t index = 0;  // in the scene's list
  std::unique_ptr<btTypedConstraint> constraint;
  BodySlot* a = nullptr;
  BodySlot* b = nullptr;
  uint32_t versionA = 0;
  uint32_t versionB = 0;
  // Applied parameters.
  glm::vec3 anchor{0.0f};
  glm::vec3 axis{0.0f};
  float swing = 0.0f;
  float twist = 0.0f;
  bool collide = false;
};

// A touching pair of colliders, keyed by their serials (a < b).
struct ContactRecord {
  uint64_t keyA = 0, keyB = 0;
  HandleId colliderA, colliderB;
  HandleId bodyObjectA, bodyObjectB;  // owners' objects (null for static)
  HandleId bodyA, bodyB;              // owners' Rigidbody components
  bool trigger = false;
  float distance = 0.0f;
  bool pushed = false;  // the solver applied an impulse at one of the pair's points this step
  glm::vec3 point{0.0f};
  glm::vec3 normalOnB{0.0f};  // from B towards A
  glm::vec3 velocityA{0.0f}, velocityB{0.0f};
  bool dropped = false;
};

// Slots in order of switching on. Removing one leaves a hole instead of shifting the rest (so a
// removal costs the same however many there are); holes are closed at the start of a sync once
// they are many. Walks skip the holes.
template <typename Slot>
struct SlotList {
  BlockVector<std::unique_ptr<Slot>> items;
  size_t holes = 0;

  Slot* Add(std::unique_ptr<Slot> s) {
    s->index = items.size();
    items.push_back(std::move(s));
    return items.back().get();
  }
  void Remove(Slot* s) {
    items[s->index].reset();
    ++holes;
  }
  void Compact() {
    if (holes == 0 || (holes < 64 && holes * 4 < items.size())) return;
    std::erase(items, nullptr);
    for (size_t i = 0; i < items.size(); ++i) items[i]->index = i;
    holes = 0;
  }
  [[nodiscard]] int Count() const { return static_cast<int>(items.size() - holes); }
};

// The collider a contact point or ray hit on `obj` belongs to (childIndex: compound child).
[[nodiscard]] ColliderSlot* LeafCollider(const btCollisionObject* obj, int childIndex);

// Converters.
inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

class BulletScene {
 public:
  BulletScene(PhysicsWorld& owner, const glm::vec3& gravity);
  ~BulletScene();
  BulletScene(const BulletScene&) = delete;
  BulletScene& operator=(const BulletScene&) = delete;

  // Registration (from the components' OnEnable / OnDisable).
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void AddJoint(CharacterJoint& j);
  void RemoveJoint(CharacterJoint& j);

  void Step(float dt);
  // Brings Bullet up to date with the components; applyMoves also applies MovePosition and
  // forces (a step), otherwise only poses (a query).
  void Sync(bool applyMoves);

  [[nodiscard]] glm::vec3 Gravity() const { return m_Gravity; }
  void SetGravity(const glm::vec3& g);
  void SetLayerCollision(int a, int b, bool collide);
  [[nodiscard]] bool LayersCollide(int a, int b) const { return (m_LayerMatrix[a & 31] >> (b & 31)) & 1u; }
  [[nodiscard]] bool LayerBitsMeet(uint32_t a, uint32_t b) const;

  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t mask, RaycastHit& hit,
               bool hitTriggers);
  int OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, std::vector<Collider*>& out,
                    bool hitTriggers);

  // Broadphase and narrowphase rules (see physics_world.h).
  [[nodiscard]] bool ObjectsMayMeet(const ObjectTag& a, const ObjectTag& b) const;
  [[nodiscard]] bool AttachedByHierarchy(const btCollisionObject* a, const btCollisionObject* b) const;

  // Velocity of a body as the simulation has it (pending requests not included).
  [[nodiscard]] static glm::vec3 BodyVelocity(const BodySlot& b);

  [[nodiscard]] int ColliderCount() const { return m_Colliders.Count(); }
  [[nodiscard]] int BodyCount() const { return m_Bodies.Count(); }
  [[nodiscard]] int TouchingPairCount() const { return static_cast<int>(m_Touching.size()); }

 private:
  // Sync (bullet_sync.cpp).
  void SyncCollider(ColliderSlot& c);
  // The nearest body at or above the collider (waking a dormant one); fills c.chain.
  [[nodiscard]] BodySlot* ResolveOwner(ColliderSlot& c);
  void SetOwner(ColliderSlot& c, BodySlot* owner);
  void SetJointBodies(JointSlot& j, BodySlot* a, BodySlot* b);
  // Colliders at or below `t` look for their body again at the next sync.
  void InvalidateOwners(const Transform& t);
  [[nodiscard]] bool ChainValid(const ColliderSlot& c) const;
  void Place(ColliderSlot& c);
  void Unplace(ColliderSlot& c);
  void MakeStandalone(ColliderSlot& c);
  void ComputeMemberPose(const ColliderSlot& c, glm::vec3& pos, glm::quat& rot) const;
  void CheckBodyParams(BodySlot& b);
  void DetachBody(BodySlot& b);
  void RebuildBody(BodySlot& b);
  btCollisionShape* BuildShape(BodySlot& b, float mass, btVector3& inertia);
  void SyncBodyPose(BodySlot& b, bool applyMoves);
  void PlaceBody(BodySlot& b, bool refreshBounds);
  void ApplyPendingMotion(BodySlot& b, bool applyForces);
  void SyncStandalonePose(ColliderSlot& c, bool stepping);
  void SyncJoint(JointSlot& j);
  void DropConstraint(JointSlot& j);
  void DropConstraintsOf(const BodySlot& b);
  void WriteBack();
  void RefreshAllProxies();
  // Into Bullet's world: at once for a query's sync, at the end of the sync for a step's.
  void Enter(btCollisionObject& o, bool body);
  // The objects a step's sync made enter Bullet's world, in the order they were made
  // (SettlingWorld::Enter and MakeEntries; `stepping`: the step follows at once).
  void EnterWaiting(bool stepping);

  // Contacts (bullet_contacts.cpp).
  void CollectContacts(BlockVector<ContactRecord>& out);
  bool Classify(ContactRecord& r, const ColliderSlot& a, const ColliderSlot& b) const;
  void DispatchContacts(BlockVector<ContactRecord>& current);
  void Deliver(size_t eventIndex);

  PhysicsWorld& m_Owner;
  // The handle table of the World the colliders and bodies belong to (taken from the first one):
  // contact dispatch resolves them again before every call.
  const HandleTable* m_Handles = nullptr;
  glm::vec3 m_Gravity;
  uint32_t m_LayerMatrix[kLayerCount];
  bool m_MatrixChanged = false;
  uint64_t m_NextSerial = 1;
  bool m_InStep = false;
  // The World of the components, and how many objects it had made at the last sync: a body on a
  // newer object has no collider placed below it (one moved there since shows in its chain).
  World* m_GameWorld = nullptr;
  uint64_t m_SyncedObjects = 0;

  std::unique_ptr<btDefaultCollisionConfiguration> m_Config;
  std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
  std::unique_ptr<btBroadphaseInterface> m_Broadphase;
  std::unique_ptr<btOverlapFilterCallback> m_Filter;
  std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
  std::unique_ptr<SettlingWorld> m_World;
  btDbvtBroadphase* m_Tree = nullptr;  // m_Broadphase
  float m_StepDt = 0.0f;               // of the step being synced (0: a query's sync)

  SlotList<ColliderSlot> m_Colliders;
  SlotList<BodySlot> m_Bodies;
  SlotList<JointSlot> m_Joints;

  BlockVector<ContactRecord> m_Touching;  // pairs touching after the last step, sorted by key
  BlockVector<ContactRecord> m_Previous;  // the step before, while dispatching
  BlockVector<ContactRecord> m_Scratch;
  struct ContactEvent {
    int kind;      // 0 exit, 1 enter, 2 collision enter, 3 stay
    size_t index;  // into m_Previous (exit) or m_Touching
  };
  BlockVector<ContactEvent> m_Events;
  BlockVector<ContactEvent> m_SortedEvents;  // DispatchContacts' reused sort buffer
  BlockVector<BodySlot*> m_WriteOrder;
  // Made during a step's sync, waiting to enter, with the bare box of its shape where it was made
  // (what Bullet boxes an object with when it enters): min x y z, max x y z.
  struct Entering {
    btCollisionObject* object;
    float made[6];
    bool body;
  };
  BlockVector<Entering> m_Entering;
  BlockVector<float> m_Masses;  // BuildShape's scratch
};

}  // namespace engine::detail
