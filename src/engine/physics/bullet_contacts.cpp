// Contacts after a step: which collider pairs touch (read from the narrowphase manifolds, so
// bounding-box overlaps alone never count), what changed since the last step, and the calls.
#include <algorithm>

#include "engine/physics/collision.h"
#include "engine/physics/internal/bullet_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine::detail {
namespace {

// Solid pairs start touching within this gap (world units) and keep touching until the gap
// passes Bullet's contact breaking threshold, so a body resting on another does not flicker.
constexpr float kContactOffset = 0.01f;

enum EventKind { kExit = 0, kEnter = 1, kCollisionEnter = 2, kStay = 3 };

bool KeyLess(const ContactRecord& x, const ContactRecord& y) {
  return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB;
}
bool SameKey(const ContactRecord& x, const ContactRecord& y) { return x.keyA == y.keyA && x.keyB == y.keyB; }

template <typename T>
T* Resolve(const HandleTable& handles, HandleId id) {
  return Ref<T>::FromId(handles, id).Get();
}

}  // namespace

bool BulletScene::Classify(ContactRecord& r, const ColliderSlot& a, const ColliderSlot& b) const {
  const BodySlot* oa = a.owner;
  const BodySlot* ob = b.owner;
  if (oa && oa == ob) return false;
  if (!LayersCollide(a.layer, b.layer)) return false;
  r.trigger = a.trigger || b.trigger;
  if (r.trigger ? !(oa || ob) : !((oa && !oa->kinematic) || (ob && !ob->kinematic))) return false;
  r.colliderA = a.component->Handle();
  r.colliderB = b.component->Handle();
  r.bodyObjectA = oa ? oa->component->Object().Handle() : HandleId{};
  r.bodyObjectB = ob ? ob->component->Object().Handle() : HandleId{};
  r.bodyA = oa ? oa->component->Handle() : HandleId{};
  r.bodyB = ob ? ob->component->Handle() : HandleId{};
  r.velocityA = oa ? oa->velocityBeforeStep : glm::vec3(0.0f);
  r.velocityB = ob ? ob->velocityBeforeStep : glm::vec3(0.0f);
  return true;
}

void BulletScene::CollectContacts(BlockVector<ContactRecord>& out) {
  out.clear();
  const int manifolds = m_Dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = m_Dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0 || AttachedByHierarchy(m->getBody0(), m->getBody1())) continue;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderSlot* c0 = LeafCollider(m->getBody0(), pt.m_index0);
      ColliderSlot* c1 = LeafCollider(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool swap = c1->serial < c0->serial;
      ContactRecord r;
      r.keyA = swap ? c1->serial : c0->serial;
      r.keyB = swap ? c0->serial : c1->serial;
      r.distance = pt.getDistance();
      r.pushed = pt.getAppliedImpulse() > 0.0f;
      r.point = 0.5f * (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB()));
      // Bullet's normal points from body 1 towards body 0; ours from B towards A.
      r.normalOnB = swap ? -ToGlm(pt.m_normalWorldOnB) : ToGlm(pt.m_normalWorldOnB);
      if (!Classify(r, swap ? *c1 : *c0, swap ? *c0 : *c1)) continue;
      out.push_back(r);
    }
  }
  // One record per pair, its deepest point; pushed if any of its points was.
  std::sort(out.begin(), out.end(), [](const ContactRecord& x, const ContactRecord& y) {
    return SameKey(x, y) ? x.distance < y.distance : KeyLess(x, y);
  });
  for (size_t i = 1; i < out.size(); ++i)
    if (SameKey(out[i], out[i - 1])) out[i - 1].pushed = out[i].pushed = out[i].pushed || out[i - 1].pushed;
  out.erase(std::unique(out.begin(), out.end(), SameKey), out.end());
  const float breaking = gContactBreakingThreshold;
  std::erase_if(out, [&](const ContactRecord& r) {
    if (r.trigger) return r.distance > 0.0f;
    // The solver acts on points a little apart when they close within the step, and can push
    // a fast body away before the gap ever closes: a push is a touch.
    if (r.distance <= kContactOffset || r.pushed) return false;
    const auto it = std::lower_bound(m_Touching.begin(), m_Touching.end(), r, KeyLess);
    const bool was = it != m_Touching.end() && SameKey(*it, r) && !it->trigger;
    return !(was && r.distance <= breaking);
  });
}

void BulletScene::DispatchContacts(BlockVector<ContactRecord>& current) {
  std::swap(m_Previous, m_Touching);
  std::swap(m_Touching, current);
  m_Events.clear();
  size_t i = 0, k = 0;
  const auto& prev = m_Previous;
  const auto& cur = m_Touching;
  while (i < prev.size() || k < cur.size()) {
    if (k == cur.size() || (i < prev.size() && KeyLess(prev[i], cur[k]))) {
      if (prev[i].trigger) m_Events.push_back({kExit, i});
      ++i;
    } else if (i == prev.size() || KeyLess(cur[k], prev[i])) {
      m_Events.push_back({cur[k].trigger ? kEnter : kCollisionEnter, k});
      ++k;
    } else {
      if (prev[i].trigger != cur[k].trigger) {
        if (prev[i].trigger) m_Events.push_back({kExit, i});
        m_Events.push_back({cur[k].trigger ? kEnter : kCollisionEnter, k});
      } else if (cur[k].trigger) {
        m_Events.push_back({kStay, k});
      }
      ++i;
      ++k;
    }
  }
  // Exits first, then new contacts, then continuing ones; pair order within each.
  auto rank = [](int kind) { return kind == kCollisionEnter ? int(kEnter) : kind; };
  // A stable bucket pass per rank into a reused buffer: the order of std::stable_sort without
  // its temporary allocation, so a steady step allocates nothing.
  m_SortedEvents.clear();
  for (int r : {int(kExit), int(kEnter), int(kStay)})
    for (const ContactEvent& ev : m_Events)
      if (rank(ev.kind) == r) m_SortedEvents.push_back(ev);
  m_Events.swap(m_SortedEvents);
  for (size_t e = 0; e < m_Events.size(); ++e) Deliver(e);
  std::erase_if(m_Touching, [](const ContactRecord& r) { return r.dropped; });
}

namespace {

// Calls `call(component, other)` on every active, enabled component of the receiver object, one
// at a time, resolving every handle again before each call: a callback may destroy, disable or
// (through a scene load) free anything involved.
template <typename Call>
void Notify(const HandleTable& handles, HandleId receiver, HandleId self, HandleId other, bool needInWorld, Call&& call) {
  for (size_t i = 0;; ++i) {
    GameObject* obj = Resolve<GameObject>(handles, receiver);
    Collider* mine = Resolve<Collider>(handles, self);
    Collider* theirs = Resolve<Collider>(handles, other);
    if (!obj || !mine || !theirs || obj->IsDestroyed()) return;
    if (needInWorld && (!mine->IsInWorld() || !theirs->IsInWorld())) return;
    const auto& components = obj->Components();
    if (i >= components.size()) return;
    Component& c = *components[i];
    if (!c.IsActiveAndEnabled() || c.IsDestroyed()) continue;
    call(c, *theirs);
  }
}

void NotifySide(const HandleTable& handles, const ContactRecord& r, bool sideA, int kind) {
  const HandleId self = sideA ? r.colliderA : r.colliderB;
  const HandleId other = sideA ? r.colliderB : r.colliderA;
  const HandleId bodyObject = sideA ? r.bodyObjectA : r.bodyObjectB;
  const Collider* mine = Resolve<Collider>(handles, self);
  if (!mine) return;
  const HandleId object = mine->Object().Handle();
  auto call = [&](Component& c, Collider& theirs) {
    switch (kind) {
      case kExit:
        c.OnTriggerExit(theirs);
        break;
      case kEnter:
        c.OnTriggerEnter(theirs);
        break;
      case kStay:
        c.OnTriggerStay(theirs);
        break;
      default: {
        Collision col;
        col.collider = &theirs;
        col.rigidbody = theirs.AttachedRigidbody();
        col.gameObject = col.rigidbody ? &col.rigidbody->Object() : &theirs.Object();
        col.point = r.point;
        col.normal = sideA ? r.normalOnB : -r.normalOnB;
        col.relativeVelocity = sideA ? r.velocityA - r.velocityB : r.velocityB - r.velocityA;
        c.OnCollisionEnter(col);
      }
    }
  };
  const bool needInWorld = kind != kExit;
  Notify(handles, object, self, other, needInWorld, call);
  if (!bodyObject.IsNull() && !(bodyObject == object)) Notify(handles, bodyObject, self, other, needInWorld, call);
}

}  // namespace

void BulletScene::Deliver(size_t eventIndex) {
  if (!m_Handles) return;  // no collider ever joined: there is nothing to deliver to
  const HandleTable& handles = *m_Handles;
  const ContactEvent ev = m_Events[eventIndex];
  ContactRecord& r = ev.kind == kExit ? m_Previous[ev.index] : m_Touching[ev.index];
  if (ev.kind != kExit) {
    const Collider* a = Resolve<Collider>(handles, r.colliderA);
    const Collider* b = Resolve<Collider>(handles, r.colliderB);
    // Switched off by an earlier callback before anyone heard of the contact: it never began.
    if (!a || !b || !a->IsInWorld() || !b->IsInWorld()) {
      if (ev.kind != kStay) r.dropped = true;
      return;
    }
  }
  NotifySide(handles, r, true, ev.kind);
  NotifySide(handles, r, false, ev.kind);
}

}  // namespace engine::detail
