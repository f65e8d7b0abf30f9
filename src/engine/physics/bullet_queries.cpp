// Ray casts and sphere overlaps. Both sync the world first, so they see colliders as they are
// at the moment of the call, and both filter by layer mask and (unless asked) skip triggers.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/bullet_scene.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {
namespace {

// Answers one-shot spatial questions against the Bullet world. Each query checks its input, syncs,
// then hands Bullet a callback that screens whole objects by QueryFilter before testing them, and
// single colliders again as results arrive. The ray keeps only the nearest hit, while the sphere
// gathers contacts and removes repeats afterwards. Both return components, read from the
// ColliderSlot behind each result.
constexpr float kMaxRayLength = 1e5f;  // world units; longer rays lose precision in the broadphase

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct QueryFilter {
  uint32_t mask = 0;
  bool triggers = false;

  [[nodiscard]] bool Accepts(const ColliderSlot& c) const {
    return (!c.trigger || triggers) && ((mask >> (c.layer & 31)) & 1u);
  }
  // A coarse test: a body's layerBits join the layers of its member colliders, so passing does not
  // settle the matter. With members on layers 1 and 2 the bits are 6, and mask 4 lets the body
  // through; addSingleResult must still reject the layer 1 member.
  [[nodiscard]] bool MayAccept(const btBroadphaseProxy* proxy) const {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
    if (!tag) return false;
    if (tag->collider) return Accepts(*tag->collider);
    return tag->body && (tag->body->layerBits & mask);
  }
};

struct RayCallback : btCollisionWorld::RayResultCallback {
  explicit RayCallback(QueryFilter f) : filter(f) { m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet puts the child index in m_triangleIndex; -1 leaves the choice to
    // LeafCollider.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderSlot* c = LeafCollider(r.m_collisionObject, child);
    // Returning the old fraction keeps the ray at its current length, so a rejected collider
    // cannot hide an accepted one behind it.
    if (!c || !filter.Accepts(*c) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  QueryFilter filter;
  const ColliderSlot* best = nullptr;
  btVector3 normal{0, 0, 0};
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(QueryFilter f, const btCollisionObject* probe) : filter(f), probe(probe) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points across a small positive gap; only touching or penetrating ones
    // count.
    if (cp.getDistance() > 0.0f) return 0;
    // The probe may arrive on either side of the pair.
    const bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObjectWrapper* w = firstIsProbe ? w1 : w0;
    // Inside a compound the wrapper carries the child shape, which knows its collider.
    const ColliderSlot* c = static_cast<const ColliderSlot*>(w->getCollisionShape()->getUserPointer());
    if (!c) c = LeafCollider(w->getCollisionObject(), firstIsProbe ? index1 : index0);
    if (c && filter.Accepts(*c)) found.push_back(c);
    return 0;
  }

  QueryFilter filter;
  const btCollisionObject* probe;
  BlockVector<const ColliderSlot*> found;
};

}  // namespace

bool BulletScene::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t mask,
                          RaycastHit& hit, bool hitTriggers) {
  const float len = glm::length(direction);
  const bool finite = Finite(origin) && Finite(direction);
  // The negated comparisons also reject NaN. An infinite maxDistance passes and is capped below.
  if (!finite || !(len > 1e-12f) || !(maxDistance > 0.0f) || mask == 0) return false;
  const float reach = std::min(maxDistance, kMaxRayLength);
  const glm::vec3 dir = direction / len;
  // False leaves requested moves and forces for the next step, but refreshes moved bounds at once,
  // which the ray test relies on.
  Sync(false);
  RayCallback cb(QueryFilter{mask, hitTriggers});
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * reach);
  m_World->rayTest(from, to, cb);
  if (!cb.best) return false;
  // The fraction runs along a segment of length reach: 0.25 of 40 is 10, whatever the length of
  // direction.
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = origin + dir * hit.distance;
  const glm::vec3 n = ToGlm(cb.normal);
  // Normalizing a zero normal would give NaN, so it falls back to facing the ray's origin.
  hit.normal = glm::dot(n, n) > 0.0f ? glm::normalize(n) : -dir;
  hit.collider = cb.best->component;
  hit.rigidbody = cb.best->owner ? cb.best->owner->component : nullptr;
  return true;
}

int BulletScene::OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, std::vector<Collider*>& out,
                               bool hitTriggers) {
  // Cleared before the checks, so rejected input cannot leave old results behind.
  out.clear();
  if (!Finite(center) || !(radius >= 0.0f) || !std::isfinite(radius) || mask == 0) return 0;
  Sync(false);
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb(QueryFilter{mask, hitTriggers}, &probe);
  m_World->contactTest(&probe, cb);
  // A collider is found once per contact point, and unique drops only neighbours. Serials 7, 3, 7
  // sort to 3, 7, 7 and shrink to 3, 7, so results come in serial order, not by distance.
  std::sort(cb.found.begin(), cb.found.end(), [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (const ColliderSlot* c : cb.found) out.push_back(c->component);
  return static_cast<int>(out.size());
}

}  // namespace engine::detail
