#include "game/level_reach.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "gameplay/throw_reach.h"

namespace {

using namespace ThrowReach;

constexpr float kStep = 0.02f;          // seconds between the moments looked at
constexpr float kSettle = 0.2f;         // a landing, then a moment before the next aim
constexpr float kHalfBox = 0.4f;        // a carrier's box, half its width and depth
constexpr float kSeatAhead = 0.25f;     // she sits this far ahead of the carrier she rides
constexpr float kSlowSpeed = 2.5f;      // her speed once the wallet is empty
constexpr float kSlowSeconds = 1.0f;    // how long she can go on slowly, bleeding money
constexpr float kBetterBy = 0.5f;       // seconds a new landing must gain to be followed
constexpr float kLongest = 600.0f;      // no level is played for longer

struct Ride {
  float landed, z, x;
};

bool OverHole(const LevelLayout::Box& b, float x, float z, float r) {
  return x + r >= b.min.x && x - r <= b.max.x && z + r >= b.min.z && z - r <= b.max.z;
}

class Rides {
 public:
  explicit Rides(const LevelLayout& l) : m_L(l) {
    const size_t n = l.walkers.size();
    m_Out.landing.assign(n, LevelReach::kNever);
    m_Out.fallAt.assign(n, LevelReach::kNever);
    m_Out.fallPit.assign(n, -1);
    m_Out.pickupMet.assign(l.pickups.size(), false);
    m_Out.pitMet.assign(l.pits.size(), false);
    m_Latest.assign(n, -1.0f);
    m_LandZ.assign(n, -1e9f);
    m_Gone.assign(n, LevelReach::kNever);
    for (size_t k = 0; k < n; ++k) WalkFree(k);
  }

  LevelReach Run() {
    m_Work.push_back({0.0f, m_L.startPoint.z, m_L.startPoint.x});
    float furthest = -1e9f;
    while (!m_Work.empty()) {
      const Ride r = m_Work.front();
      m_Work.pop_front();
      Follow(r);
    }
    for (size_t k = 0; k < m_L.walkers.size(); ++k)
      if (m_Out.landing[k] < LevelReach::kNever && m_LandZ[k] > furthest) {
        furthest = m_LandZ[k];
        m_Out.lastLanded = static_cast<int>(k);
      }
    return m_Out;
  }

 private:
  glm::vec3 At(size_t k, float t) const { return m_L.walkers[k].start + m_L.walkers[k].velocity * t; }
  bool Alive(size_t k, float t) const { return t < m_Gone[k]; }

  // His free walk: the first hole under his probe, or the finish line that removes him.
  void WalkFree(size_t k) {
    for (float t = 0.0f; t < kLongest; t += kStep) {
      const glm::vec3 p = At(k, t);
      if (p.z + kHalfBox >= m_L.finishZ) {
        m_Gone[k] = t;
        return;
      }
      for (size_t i = 0; i < m_L.pits.size(); ++i)
        if (OverHole(m_L.pits[i], p.x, p.z, kProbeRadius)) {
          m_Gone[k] = m_Out.fallAt[k] = t;
          m_Out.fallPit[k] = static_cast<int>(i);
          m_Out.pitMet[i] = true;
          return;
        }
      for (size_t i = 0; i < m_L.pickups.size(); ++i) MeetPickup(i, p.x, p.z);
      if (glm::length(m_L.walkers[k].velocity) == 0.0f) return;  // he stands where he is
    }
  }

  void MeetPickup(size_t i, float x, float z) {
    const auto& c = m_L.pickups[i];
    if (std::abs(x - c.center.x) <= kHalfBox + c.radius && std::abs(z - c.center.z) <= kHalfBox + c.radius)
      m_Out.pickupMet[i] = true;
  }

  // Her z on this ride at time t: riding speed while the wallet pays, then slowly.
  static float RiderZ(const Ride& r, float t) {
    const float fast = std::min(t - r.landed, kDrainSeconds);
    return r.z + kRideSpeed * fast + kSlowSpeed * std::max(0.0f, t - r.landed - kDrainSeconds);
  }

  void Follow(const Ride& r) {
    const float end = r.landed + kDrainSeconds + kSlowSeconds;
    struct Option {
      float land = -1.0f, z = 0.0f, x = 0.0f;
    };
    std::vector<Option> first(m_L.walkers.size()), last(m_L.walkers.size());
    for (float t = r.landed; t <= end; t += kStep) {
      const float z = RiderZ(r, t);
      for (size_t i = 0; i < m_L.pickups.size(); ++i) MeetPickup(i, r.x, z - kSeatAhead);
      if (z >= m_L.finishZ) {
        m_Out.finishReached = true;
        break;
      }
      bool holed = false;
      for (size_t i = 0; i < m_L.pits.size(); ++i)
        if (OverHole(m_L.pits[i], r.x, z - kSeatAhead, kProbeRadius)) {
          m_Out.pitMet[i] = true;
          holed = true;
        }
      if (holed) break;  // her carrier falls; she may still have jumped before
      if (t < r.landed + kSettle) continue;
      for (size_t k = 0; k < m_L.walkers.size(); ++k) {
        if (!Alive(k, t)) continue;
        const glm::vec3 p = At(k, t);
        const float ahead = p.z - z;
        if (ahead < kMinAhead || ahead > kMaxAhead || std::abs(p.x - r.x) > kMaxSide) continue;
        const float land = t + FlightSeconds(ahead, m_L.gravity);
        if (!Alive(k, land)) continue;
        const glm::vec3 q = At(k, land);
        if (first[k].land < 0.0f) first[k] = {land, q.z + kSeatAhead, q.x};
        last[k] = {land, q.z + kSeatAhead, q.x};
      }
    }
    for (size_t k = 0; k < m_L.walkers.size(); ++k) {
      if (first[k].land < 0.0f) continue;
      if (first[k].land + kBetterBy < m_Out.landing[k]) {
        m_Out.landing[k] = first[k].land;
        m_LandZ[k] = std::max(m_LandZ[k], first[k].z);
        m_Work.push_back({first[k].land, first[k].z, first[k].x});
      }
      if (last[k].land > m_Latest[k] + kBetterBy) {
        m_Latest[k] = last[k].land;
        m_LandZ[k] = std::max(m_LandZ[k], last[k].z);
        m_Work.push_back({last[k].land, last[k].z, last[k].x});
      }
    }
  }

  const LevelLayout& m_L;
  LevelReach m_Out;
  std::vector<float> m_Latest;
  std::vector<float> m_Gone;
  std::vector<float> m_LandZ;
  std::deque<Ride> m_Work;
};

}  // namespace

LevelReach SimulateRides(const LevelLayout& layout) { return Rides(layout).Run(); }
