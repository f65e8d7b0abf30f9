// Bringing Bullet up to date with the components before a step or a query, and writing the
// simulated poses back after a step.
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/character_joint.h"
#include "engine/physics/internal/bullet_scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine::detail {
namespace {

constexpr float kMinExtent = 1e-4f;  // world units; smaller shapes degenerate in the narrowphase
constexpr float kMinMass = 1e-3f;    // kg
constexpr float kBoxMargin = 0.04f;  // Bullet's default; shrunk for boxes thinner than twice that

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d) {
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      const btVector3 half = ToBt(glm::max(d.size, glm::vec3(kMinExtent)));
      auto box = std::make_unique<btBoxShape>(half);
      box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x(), half.y(), half.z()})));
      return box;
    }
    case ShapeDesc::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(d.size.x, kMinExtent));
    case ShapeDesc::Kind::Capsule: {
      const float r = std::max(d.size.x, kMinExtent);
      const float h = std::max(d.size.y, 0.0f);
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

float Volume(const ShapeDesc& d) {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (d.kind) {
    case ShapeDesc::Kind::Box:
      return 8.0f * d.size.x * d.size.y * d.size.z;
    case ShapeDesc::Kind::Sphere:
      return 4.0f / 3.0f * pi * d.size.x * d.size.x * d.size.x;
    case ShapeDesc::Kind::Capsule:
      return pi * d.size.x * d.size.x * d.size.y + 4.0f / 3.0f * pi * d.size.x * d.size.x * d.size.x;
  }
  return 0.0f;
}

// Bullet damping is the fraction of velocity lost per second.
float DampingOf(float rate) { return 1.0f - std::exp(-std::max(rate, 0.0f)); }

int DepthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++d;
  return d;
}

}  // namespace

void BulletScene::Sync(bool applyMoves) {
  m_Colliders.Compact();
  m_Bodies.Compact();
  m_Joints.Compact();
  if (m_MatrixChanged) RefreshAllProxies();
  for (auto& b : m_Bodies.items)
    if (b) CheckBodyParams(*b);
  // Index walk: a collider may wake a dormant body, which joins m_Bodies (not m_Colliders).
  for (auto& c : m_Colliders.items)
    if (c) SyncCollider(*c);
  for (auto& b : m_Bodies.items)
    if (b && b->dirty) RebuildBody(*b);
  for (auto& b : m_Bodies.items)
    if (b) SyncBodyPose(*b, applyMoves);
  for (auto& c : m_Colliders.items)
    if (c && c->object) SyncStandalonePose(*c, applyMoves);
  for (auto& j : m_Joints.items)
    if (j) SyncJoint(*j);
  if (!m_Entering.empty()) EnterWaiting(m_StepDt > 0.0f && m_World->StepsWith(m_StepDt));
  if (m_GameWorld) m_SyncedObjects = m_GameWorld->ObjectsCreated();
}

void BulletScene::CheckBodyParams(BodySlot& b) {
  const Rigidbody& r = *b.component;
  if (!b.rb || r.IsKinematic != b.kinematic || r.UseGravity != b.useGravity ||
      std::max(r.Mass, kMinMass) != b.mass || std::max(r.Drag, 0.0f) != b.drag ||
      std::max(r.AngularDrag, 0.0f) != b.angularDrag)
    b.dirty = true;
}

BodySlot* BulletScene::ResolveOwner(ColliderSlot& c) {
  c.chain.clear();  // keeps its capacity: resolving again allocates nothing
  for (const Transform* t = &c.component->GetTransform(); t; t = t->Parent()) {
    c.chain.push_back(t);
    Rigidbody* rb = t->Object().GetComponent<Rigidbody>();
    if (!rb) continue;
    // A dormant body (an idle ragdoll bone) joins the world once a collider needs it.
    if (!rb->m_Slot && rb->m_Live && rb->m_Dormant) AddBody(*rb);
    if (rb->m_Slot && rb->m_Slot->scene == this) return rb->m_Slot;
  }
  return nullptr;
}

bool BulletScene::ChainValid(const ColliderSlot& c) const {
  const auto& ch = c.chain;
  if (ch.empty()) return false;
  for (size_t i = 0; i + 1 < ch.size(); ++i)
    if (ch[i]->Parent() != ch[i + 1]) return false;
  return c.owner || ch.back()->Parent() == nullptr;
}

void BulletScene::SyncCollider(ColliderSlot& c) {
  Collider& col = *c.component;
  const Transform& t = col.GetTransform();
  BodySlot* owner = c.owner;
  if (!c.placed || c.resolve || !ChainValid(c)) {
    owner = ResolveOwner(c);
    c.resolve = false;
  }
  const ShapeDesc shape = col.Describe(t.LossyScale());
  const bool trigger = col.IsTrigger;
  const int layer = col.Object().Layer();
  if (!c.placed || owner != c.owner || shape != c.shape || trigger != c.trigger || layer != c.layer) {
    Unplace(c);
    if (!c.btShape || shape != c.shape) {
      c.btShape = MakeShape(shape);
      c.btShape->setUserPointer(&c);
      c.shape = shape;
    }
    SetOwner(c, owner);
    c.trigger = trigger;
    c.layer = layer;
    Place(c);
    return;
  }
  if (!c.member) return;
  glm::vec3 pos;
  glm::quat rot;
  ComputeMemberPose(c, pos, rot);
  if (pos == c.localPosition && rot == c.localRotation) return;
  c.localPosition = pos;
  c.localRotation = rot;
  // A moved child keeps the body's mass frame; only the shape's place in it changes.
  BodySlot& b = *c.owner;
  if (!b.dirty && b.compound && b.members.size() >= 2 && c.childIndex >= 0 &&
      c.childIndex < b.compound->getNumChildShapes())
    b.compound->updateChildTransform(c.childIndex, b.com.inverse() * ToBt(pos, rot));
  else
    b.dirty = true;
}

void BulletScene::ComputeMemberPose(const ColliderSlot& c, glm::vec3& pos, glm::quat& rot) const {
  // Composed from local values only, so a moving body does not perturb its children's offsets.
  const Transform* bodyT = &c.owner->component->GetTransform();
  glm::vec3 p = c.component->Center;
  glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
  for (const Transform* t = &c.component->GetTransform(); t && t != bodyT; t = t->Parent()) {
    p = t->LocalPosition() + t->LocalRotation() * (t->LocalScale() * p);
    q = t->LocalRotation() * q;
  }
  pos = bodyT->LossyScale() * p;
  rot = q;
}

void BulletScene::Place(ColliderSlot& c) {
  if (!c.trigger && c.owner) {
    c.member = true;
    c.owner->members.push_back(&c);
    c.owner->dirty = true;
    ComputeMemberPose(c, c.localPosition, c.localRotation);
  } else {
    MakeStandalone(c);
  }
  c.placed = true;
}

void BulletScene::Unplace(ColliderSlot& c) {
  if (!c.placed) return;
  if (c.member && c.owner) {
    BodySlot& b = *c.owner;
    // Out of the world first: its compound still points at this collider's shape.
    DetachBody(b);
    std::erase(b.members, &c);
    c.member = false;
    c.childIndex = -1;
  }
  if (c.object) {
    m_World->removeCollisionObject(c.object.get());
    c.object.reset();
  }
  c.placed = false;
}

void BulletScene::MakeStandalone(ColliderSlot& c) {
  const Transform& t = c.component->GetTransform();
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.btShape.get());
  c.object->setUserPointer(&c.tag);
  int flags = c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  c.worldCenter = c.component->Center;
  c.worldPosition = t.TransformPoint(c.worldCenter);
  c.worldRotation = t.Rotation();
  c.pose.Note(t, c.worldPosition == c.worldPosition && c.worldRotation == c.worldRotation);
  c.object->setWorldTransform(ToBt(c.worldPosition, c.worldRotation));
  // Triggers carried by a body stay awake; static colliders sleep until moved.
  c.object->forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  Enter(*c.object, false);
}

void BulletScene::DetachBody(BodySlot& b) {
  DropConstraintsOf(b);
  if (b.inWorld) {
    m_World->removeRigidBody(b.rb.get());
    b.inWorld = false;
  }
  b.dirty = true;
}

btCollisionShape* BulletScene::BuildShape(BodySlot& b, float mass, btVector3& inertia) {
  b.layerBits = 0;
  b.com = btTransform::getIdentity();
  b.compound.reset();
  inertia.setValue(0, 0, 0);
  for (ColliderSlot* c : b.members) b.layerBits |= 1u << (c->layer & 31);
  const size_t n = b.members.size();
  if (n == 1) {
    // One collider: the body is that shape, its mass frame the shape's own frame. No compound:
    // Bullet's compound algorithm drops resting contacts whose gap turns slightly positive.
    ColliderSlot& c = *b.members[0];
    c.childIndex = 0;
    b.com = ToBt(c.localPosition, c.localRotation);
    if (mass > 0.0f) c.btShape->calculateLocalInertia(mass, inertia);
    return c.btShape.get();
  }
  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
  if (n == 0) {
    if (mass > 0.0f) inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a ball of radius 0.5
    return b.compound.get();
  }
  // Mass spread by volume; the centre of mass is the body's rotation centre.
  BlockVector<float>& masses = m_Masses;
  masses.assign(n, 0.0f);
  float total = 0.0f;
  for (size_t i = 0; i < n; ++i) total += masses[i] = Volume(b.members[i]->shape);
  glm::vec3 com(0.0f);
  for (size_t i = 0; i < n; ++i) {
    masses[i] = total > 0.0f ? mass * masses[i] / total : mass / static_cast<float>(n);
    com += masses[i] * b.members[i]->localPosition;
  }
  if (mass > 0.0f) com /= mass;
  b.com.setOrigin(ToBt(com));
  glm::mat3 tensor(0.0f);
  for (size_t i = 0; i < n; ++i) {
    ColliderSlot& c = *b.members[i];
    c.childIndex = static_cast<int>(i);
    const glm::vec3 d = c.localPosition - com;
    b.compound->addChildShape(ToBt(d, c.localRotation), c.btShape.get());
    if (mass <= 0.0f) continue;
    btVector3 local;
    c.btShape->calculateLocalInertia(masses[i], local);
    const glm::mat3 r = glm::mat3_cast(c.localRotation);
    const glm::mat3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
    tensor += r * diag * glm::transpose(r) + masses[i] * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
  }
  // Products of inertia are dropped: principal axes are taken along the body's own.
  if (mass > 0.0f)
    inertia.setValue(std::max(tensor[0][0], 1e-6f), std::max(tensor[1][1], 1e-6f), std::max(tensor[2][2], 1e-6f));
  return b.compound.get();
}

void BulletScene::RebuildBody(BodySlot& b) {
  Rigidbody& r = *b.component;
  const bool wasDynamic = b.rb && !b.kinematic;
  const glm::vec3 oldVelocity = wasDynamic ? ToGlm(b.rb->getLinearVelocity()) : glm::vec3(0.0f);
  const glm::vec3 oldAngular = wasDynamic ? ToGlm(b.rb->getAngularVelocity()) : glm::vec3(0.0f);
  DetachBody(b);
  b.kinematic = r.IsKinematic;
  b.useGravity = r.UseGravity;
  b.mass = std::max(r.Mass, kMinMass);
  b.drag = std::max(r.Drag, 0.0f);
  b.angularDrag = std::max(r.AngularDrag, 0.0f);
  std::sort(b.members.begin(), b.members.end(), [](const ColliderSlot* x, const ColliderSlot* y) { return x->serial < y->serial; });
  const float mass = b.kinematic ? 0.0f : b.mass;
  btVector3 inertia;
  btCollisionShape* shape = BuildShape(b, mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserPointer(&b.tag);
  const Transform& t = r.GetTransform();
  b.lastPosition = t.Position();
  b.lastRotation = t.Rotation();
  b.pose.Note(t, b.lastPosition == b.lastPosition && b.lastRotation == b.lastRotation);
  const btTransform world = ToBt(b.lastPosition, b.lastRotation) * b.com;
  b.rb->setWorldTransform(world);
  b.rb->setInterpolationWorldTransform(world);
  b.rb->setDamping(DampingOf(b.drag), DampingOf(b.angularDrag));
  if (b.kinematic) {
    b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else if (!b.useGravity) {
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(btVector3(0, 0, 0));
  }
  Enter(*b.rb, true);
  if (b.kinematic) {
    // A kinematic body that is never simulated awake gets no velocity and pushes nothing. One
    // without colliders has nothing to push and only anchors joints: let it sleep.
    b.rb->forceActivationState(b.members.empty() ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    r.m_PendingVelocity.reset();
    r.m_PendingAngularVelocity.reset();
  } else {
    b.rb->setLinearVelocity(ToBt(r.m_PendingVelocity.value_or(oldVelocity)));
    b.rb->setAngularVelocity(ToBt(r.m_PendingAngularVelocity.value_or(oldAngular)));
    r.m_PendingVelocity.reset();
    r.m_PendingAngularVelocity.reset();
    b.rb->activate(true);
  }
  b.awake = !b.kinematic;
  b.inWorld = true;
  b.dirty = false;
  ++b.version;
}

void BulletScene::SyncBodyPose(BodySlot& b, bool applyMoves) {
  if (!b.inWorld) return;
  Rigidbody& r = *b.component;
  Transform& t = r.GetTransform();
  if (applyMoves) {
    if (r.m_MovePosition) t.SetPosition(*r.m_MovePosition);
    if (r.m_MoveRotation) t.SetRotation(*r.m_MoveRotation);
    r.m_MovePosition.reset();
    r.m_MoveRotation.reset();
  }
  // A kinematic body without colliders touches nothing; its pose matters only to a joint that
  // holds a dynamic body to it (idle ragdoll bones of every character cost almost nothing).
  if (b.kinematic && b.members.empty() && b.liveJoints == 0) return;
  PlaceBody(b, !applyMoves);
  ApplyPendingMotion(b, applyMoves);
}

void BulletScene::PlaceBody(BodySlot& b, bool refreshBounds) {
  const Transform& t = b.component->GetTransform();
  if (b.pose.Same(t)) return;  // not moved since lastPosition and lastRotation were read
  const glm::vec3 p = t.Position();
  const glm::quat q = t.Rotation();
  // Noted only when it holds still: a body that moves every step pays for the check alone.
  if (p == b.lastPosition && q == b.lastRotation) {
    b.pose.Note(t, true);
    return;
  }
  const btTransform world = ToBt(p, q) * b.com;
  b.rb->setWorldTransform(world);
  if (!b.kinematic) {
    // Moved by code: a teleport, not a motion.
    b.rb->setInterpolationWorldTransform(world);
    b.rb->activate(true);
  }
  // A step refreshes the bounds of everything awake; a query needs them now.
  if (refreshBounds && b.rb->getBroadphaseHandle()) m_World->updateSingleAabb(b.rb.get());
  b.lastPosition = p;
  b.lastRotation = q;
}

void BulletScene::ApplyPendingMotion(BodySlot& b, bool applyForces) {
  Rigidbody& r = *b.component;
  if (b.kinematic) {
    if (applyForces) r.m_PendingForce = r.m_PendingImpulse = glm::vec3(0.0f);
    return;
  }
  btRigidBody& rb = *b.rb;
  if (r.m_PendingVelocity) rb.setLinearVelocity(ToBt(*r.m_PendingVelocity));
  if (r.m_PendingAngularVelocity) rb.setAngularVelocity(ToBt(*r.m_PendingAngularVelocity));
  if (r.m_PendingVelocity || r.m_PendingAngularVelocity) rb.activate(true);
  r.m_PendingVelocity.reset();
  r.m_PendingAngularVelocity.reset();
  if (!applyForces) return;
  if (r.m_PendingForce != glm::vec3(0.0f)) {
    rb.applyCentralForce(ToBt(r.m_PendingForce));
    rb.activate(true);
  }
  if (r.m_PendingImpulse != glm::vec3(0.0f)) {
    rb.applyCentralImpulse(ToBt(r.m_PendingImpulse));
    rb.activate(true);
  }
  r.m_PendingForce = r.m_PendingImpulse = glm::vec3(0.0f);
}

void BulletScene::SyncStandalonePose(ColliderSlot& c, bool stepping) {
  const Transform& t = c.component->GetTransform();
  const glm::vec3& center = c.component->Center;
  // Most standalone colliders (the level's static ones) have not moved since the last step.
  if (c.pose.Same(t) && center == c.worldCenter) return;
  const glm::vec3 p = t.TransformPoint(center);
  const glm::quat q = t.Rotation();
  c.worldCenter = center;
  // Noted only when it holds still: a collider carried around every step pays for the check alone.
  if (p == c.worldPosition && q == c.worldRotation) {
    c.pose.Note(t, true);
    return;
  }
  c.worldPosition = p;
  c.worldRotation = q;
  c.object->setWorldTransform(ToBt(p, q));
  // The step that follows refreshes the bounds of everything awake (a carried trigger never
  // sleeps); a query, or a sleeping static collider, needs them now. (One still waiting to enter
  // has none yet: only a carried trigger can move in the sync that made it, and it is awake.)
  if ((!stepping || !c.object->isActive()) && c.object->getBroadphaseHandle())
    m_World->updateSingleAabb(c.object.get());
}

void BulletScene::DropConstraint(JointSlot& j) {
  if (!j.constraint) return;
  m_World->removeConstraint(j.constraint.get());
  j.constraint.reset();
  if (j.a) --j.a->liveJoints;
  if (j.b) --j.b->liveJoints;
}

void BulletScene::DropConstraintsOf(const BodySlot& b) {
  for (JointSlot* j : b.joints) DropConstraint(*j);
}

void BulletScene::SyncJoint(JointSlot& j) {
  const CharacterJoint& cj = *j.component;
  const Rigidbody* own = cj.Object().GetComponent<Rigidbody>();
  BodySlot* a = own && own->m_Slot && own->m_Slot->scene == this ? own->m_Slot : nullptr;
  const Rigidbody* other = cj.ConnectedBody.Get();
  BodySlot* b = other && other->m_Slot && other->m_Slot->scene == this ? other->m_Slot : nullptr;
  const bool wantsOther = !cj.ConnectedBody.Id().IsNull();
  // Between two kinematic bodies (a ragdoll following its animation) a joint holds nothing.
  const bool idle = a && a->kinematic && (!b || b->kinematic);
  if (!a || !a->inWorld || (wantsOther && (!b || !b->inWorld)) || a == b || idle) {
    DropConstraint(j);
    SetJointBodies(j, nullptr, nullptr);
    return;
  }
  const bool same = j.constraint && j.a == a && j.b == b && j.versionA == a->version && (!b || j.versionB == b->version) &&
                    j.anchor == cj.Anchor && j.axis == cj.Axis && j.swing == cj.SwingLimit && j.twist == cj.TwistLimit &&
                    j.collide == cj.EnableCollision;
  if (same) return;
  DropConstraint(j);
  // Idle kinematic bodies are not kept posed: bring both up to date before measuring the frames.
  PlaceBody(*a, false);
  if (b) PlaceBody(*b, false);
  const Transform& t = cj.GetTransform();
  const glm::vec3 pivot = t.TransformPoint(cj.Anchor);
  const glm::vec3 localAxis = glm::dot(cj.Axis, cj.Axis) > 1e-12f ? glm::normalize(cj.Axis) : glm::vec3(1, 0, 0);
  const glm::vec3 axis = glm::normalize(t.Rotation() * localAxis);
  // The joint frame: origin at the pivot, x along the twist axis (Bullet's cone-twist convention).
  const btTransform frame = ToBt(pivot, glm::rotation(glm::vec3(1, 0, 0), axis));
  const btTransform inA = a->rb->getWorldTransform().inverse() * frame;
  const btTransform inB = b ? b->rb->getWorldTransform().inverse() * frame : frame;
  if (cj.SwingLimit >= 180.0f && cj.TwistLimit >= 180.0f) {
    j.constraint = b ? std::make_unique<btPoint2PointConstraint>(*a->rb, *b->rb, inA.getOrigin(), inB.getOrigin())
                     : std::make_unique<btPoint2PointConstraint>(*a->rb, inA.getOrigin());
  } else {
    auto cone = b ? std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, inA, inB)
                  : std::make_unique<btConeTwistConstraint>(*a->rb, inA);
    const float swing = glm::radians(std::clamp(cj.SwingLimit, 0.0f, 179.0f));
    const float twist = glm::radians(std::clamp(cj.TwistLimit, 0.0f, 179.0f));
    cone->setLimit(swing, swing, twist);
    j.constraint = std::move(cone);
  }
  m_World->addConstraint(j.constraint.get(), !cj.EnableCollision);
  SetJointBodies(j, a, b);
  ++a->liveJoints;
  if (b) ++b->liveJoints;
  j.versionA = a->version;
  j.versionB = b ? b->version : 0;
  j.anchor = cj.Anchor;
  j.axis = cj.Axis;
  j.swing = cj.SwingLimit;
  j.twist = cj.TwistLimit;
  j.collide = cj.EnableCollision;
}

void BulletScene::WriteBack() {
  m_WriteOrder.clear();
  for (auto& b : m_Bodies.items) {
    if (!b || !b->inWorld || b->kinematic) continue;
    b->depth = DepthOf(b->component->GetTransform());
    m_WriteOrder.push_back(b.get());
  }
  // Parents first: writing a parent moves its children's transforms.
  std::sort(m_WriteOrder.begin(), m_WriteOrder.end(), [](const BodySlot* x, const BodySlot* y) {
    return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial;
  });
  for (BodySlot* b : m_WriteOrder) {
    Transform& t = b->component->GetTransform();
    const bool awake = b->rb->isActive();
    // A sleeping body is written only when a parent written before it has carried it away.
    if (!awake && !b->awake && (b->pose.Same(t) || (t.Position() == b->lastPosition && t.Rotation() == b->lastRotation)))
      continue;
    b->awake = awake;
    const btTransform pose = b->rb->getWorldTransform() * b->com.inverse();
    t.SetPosition(ToGlm(pose.getOrigin()));
    t.SetRotation(glm::normalize(ToGlm(pose.getRotation())));
    // Read back what the transform holds, so the next sync sees no move by code.
    b->lastPosition = t.Position();
    b->lastRotation = t.Rotation();
    b->pose.Note(t, b->lastPosition == b->lastPosition && b->lastRotation == b->lastRotation);
  }
}

void BulletScene::Enter(btCollisionObject& o, bool body) {
  if (m_StepDt <= 0.0f) {
    if (body)
      m_World->addRigidBody(static_cast<btRigidBody*>(&o), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    else
      m_World->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    return;
  }
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  m_Entering.push_back({&o, {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()}, body});
}

void BulletScene::EnterWaiting(bool stepping) {
  for (const Entering& e : m_Entering)
    m_World->Enter(*e.object, e.body, btVector3(e.made[0], e.made[1], e.made[2]), btVector3(e.made[3], e.made[4], e.made[5]),
                   stepping);
  m_World->MakeEntries();
  m_Entering.clear();
}

void BulletScene::RefreshAllProxies() {
  btCollisionObjectArray& objects = m_World->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) m_World->refreshBroadphaseProxy(objects[i]);
  m_MatrixChanged = false;
}

}  // namespace engine::detail
