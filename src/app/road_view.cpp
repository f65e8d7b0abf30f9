/*
 * Takes a snapshot of the road in Refresh and answers timing questions from that copy alone. The
 * queries read only the rider's position and speed, the pits and the walkers, so they are as fresh
 * as the last Refresh. They assume constant speeds and fixed lanes, and both reach estimates
 * consult SecondsToPit so that a hole can cut a walker's time short.
 */
#include "road_view.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "gameplay/ground_check.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "gameplay/throw_reach.h"

using ThrowReach::kMaxAhead;
using ThrowReach::kMaxSide;
using ThrowReach::kMinAhead;
using ThrowReach::kProbeRadius;

RoadView RoadView::Read(engine::World& world, const PlayerController& player) {
  RoadView road;
  road.Refresh(world, player);
  return road;
}

void RoadView::Refresh(engine::World& world, const PlayerController& player) {
  me = player.GetTransform().Position();
  mySpeed = player.m_Speed;
  pits.clear();
  walkers.clear();
  m_Holes.clear();
  world.FindObjectsOfType<GroundCheck>(m_Holes);
  for (GroundCheck* hole : m_Holes) {
    const auto* box = hole->Object().GetComponent<engine::BoxCollider>();
    if (!box) continue;
    const glm::vec3 c = hole->GetTransform().Position() + box->Center;
    // Half extents in world units, from which the pit's edges on the z and x axes are taken.
    const glm::vec3 half = 0.5f * box->Size * hole->GetTransform().LossyScale();
    pits.push_back({c.z - half.z, c.z + half.z, c.x - half.x, c.x + half.x});
  }
  m_Carriers.clear();
  world.FindObjectsOfType<NPCController>(m_Carriers);
  for (NPCController* npc : m_Carriers) {
    if (!npc->IsEmpty() || npc->IsFalling() || npc->Object().IsDestroyed() || &npc->Object() == player.LastChild())
      continue;
    const auto* wallet = npc->Object().GetComponent<NPCManager>();
    // A carrier without a wallet component is still listed, with zero for both amounts, so code
    // that divides by the wallet's size must expect zero.
    walkers.push_back({npc, npc->GetTransform().Position(), npc->Speed(), wallet ? wallet->CurrentMoney() : 0.0f,
                       wallet ? wallet->m_TotalMoney : 0.0f});
  }
}

float RoadView::SecondsToPit(const glm::vec3& position, float speed, float halfWidth) const {
  float best = kNever;
  for (const Pit& p : pits) {
    if (position.x + halfWidth < p.x0 || position.x - halfWidth > p.x1) continue;
    const float front = position.z + kProbeRadius;
    // Already over a hole: no other pit can give a smaller answer.
    if (front >= p.z0 && position.z - kProbeRadius <= p.z1) return 0.0f;
    // With the front edge at z 10, a pit starting at z 16 and a speed of 4, this gives 1.5
    // seconds. Pits behind are passed over.
    if (front < p.z0 && speed > 0.0f) best = std::min(best, (p.z0 - front) / speed);
  }
  return best;
}

bool RoadView::InReach(const Walker& w) const {
  const float dz = w.position.z - me.z;
  return dz >= kMinAhead && dz <= kMaxAhead && std::abs(w.position.x - me.x) <= kMaxSide;
}

float RoadView::LeavesReachIn(const Walker& w) const {
  const float dz = w.position.z - me.z;
  const float closing = mySpeed - w.speed;
  float t = kNever;
  // She gains on him, so the near limit ends it: 3 m beyond kMinAhead at 2 m/s closing gives 1.5
  // seconds. At equal speeds only a hole can end it.
  if (closing > 0.0f) t = (dz - kMinAhead) / closing;
  if (closing < 0.0f) t = (kMaxAhead - dz) / -closing;
  return std::max(0.0f, std::min(t, SecondsToPit(w.position, w.speed, kProbeRadius)));
}

float RoadView::EntersReachIn(const Walker& w) const {
  if (std::abs(w.position.x - me.x) > kMaxSide) return kNever;
  const float dz = w.position.z - me.z;
  const float closing = mySpeed - w.speed;
  float t = kNever;
  if (dz > kMaxAhead && closing > 0.0f) t = (dz - kMaxAhead) / closing;
  if (dz < kMinAhead && closing < 0.0f) t = (kMinAhead - dz) / -closing;
  // A walker already in reach gets kNever too, as does one whose hole comes first or at the same
  // moment.
  return t < SecondsToPit(w.position, w.speed, kProbeRadius) ? t : kNever;
}

// The result points into `walkers` and is valid only until the next Refresh.
const RoadView::Walker* RoadView::InTheWay(const Walker& w) const {
  // Her body (radius 0.45) and a carrier's box (half width 0.4) meet within about 0.9 m.
  constexpr float kClearance = 0.9f;
  const glm::vec2 from(me.x, me.z), to(w.position.x, w.position.z);
  const glm::vec2 line = to - from;
  const float length2 = glm::dot(line, line);
  if (length2 <= 0.0f) return nullptr;
  const Walker* nearest = nullptr;
  float nearestAlong = 1.0f;
  for (const Walker& o : walkers) {
    if (o.npc == w.npc) continue;
    const glm::vec2 p(o.position.x, o.position.z);
    // Position along the throw as a fraction, 0 at her and 1 at the target. From (0, 0) to (0,
    // 10), a carrier at (0.5, 4) gives 0.4 and stands 0.5 m off the line, so he blocks it.
    const float along = glm::dot(p - from, line) / length2;
    if (along <= 0.0f || along >= nearestAlong) continue;
    if (glm::length(p - (from + along * line)) < kClearance) {
      nearest = &o;
      nearestAlong = along;
    }
  }
  return nearest;
}
