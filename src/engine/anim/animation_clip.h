#pragma once
// An animation clip: keyframed local transforms of named descendants of the animated object
// (the skeleton is the object hierarchy), animation events at clip times, and an optional root
// motion curve. Loaded from JSON by AnimationLibrary and immutable afterwards.
//
//   { "length": 0.6, "loop": true,
//     "tracks": [ {"path": "Hips", "position": [[0, 0,0.95,0], [0.3, 0,0.91,0]],
//                  "rotation": [[0, 10,0,0]], "scale": [[0, 1,1,1]]} ],
//     "events": [ {"time": 0.3, "method": "LeftHandParticle"} ],
//     "rootMotion": [[0, 0,0,0], [0.6, 0,0,1.2]] }
//
// Keys are [time, x, y, z] with times in seconds inside [0, length], strictly increasing.
// Positions are local, in world units; rotations are local Euler angles in degrees (applied as
// glm does for [x, y, z]); values between keys are interpolated linearly (rotations by normalised
// linear interpolation on the shorter arc); before the first key the first value holds, after the
// last the last. The root motion curve is the root's offset from its place at the clip's start,
// in the root's own axes; only its differences are applied.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct Vec3Key {
  float time = 0.0f;
  glm::vec3 value{0.0f};
};

struct QuatKey {
  float time = 0.0f;
  glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

// The channels a track animates, as bits.
enum TrackChannel : unsigned { kChannelPosition = 1u, kChannelRotation = 2u, kChannelScale = 4u };

struct BoneTrack {
  std::string path;  // slash-separated names below the animated object; "" is the object itself
  std::vector<Vec3Key> position;
  std::vector<QuatKey> rotation;
  std::vector<Vec3Key> scale;
  [[nodiscard]] unsigned Channels() const;
};

struct AnimationEvent {
  float time = 0.0f;    // seconds into the clip
  std::string method;   // registered method called on the animated object's components
};

struct AnimationClip {
  std::string file;          // where it was loaded from, for messages
  float length = 1.0f;       // seconds, > 0
  bool loop = false;
  std::vector<BoneTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time
  std::vector<Vec3Key> rootMotion;     // empty: no root motion

  [[nodiscard]] bool HasRootMotion() const { return !rootMotion.empty(); }
  // Root offset at clip time t (clamped to [0, length]).
  [[nodiscard]] glm::vec3 RootOffset(double t) const;
  // Root motion between two unwrapped playback times t0 <= t1 (seconds since the state began):
  // a looping clip adds one whole cycle's motion per wrap; a clip that does not loop stops at its end.
  [[nodiscard]] glm::vec3 RootMotionBetween(double t0, double t1, bool looping) const;

  // Calls visit(event) for every event the playback passes going from t0 to t1 (unwrapped times,
  // t0 < t1), in order: those with t0 < time <= t1, plus time == t0 when `fromStart` (the state's
  // first advance, so an event at 0 fires). A looping clip runs its events once per cycle passed,
  // at most kMaxCyclesPerAdvance cycles; a clip that does not loop passes each event at most once.
  // visit returns false to stop early. Returns the number of events visited.
  static constexpr int kMaxCyclesPerAdvance = 1000;
  template <typename F>
  size_t ForEachPassedEvent(double t0, double t1, bool looping, bool fromStart, F&& visit) const;

 private:
  template <typename F>
  bool VisitRange(double from, double to, bool includeFrom, F& visit, size_t& count) const;
};

[[nodiscard]] glm::vec3 SampleKeys(const std::vector<Vec3Key>& keys, float t);
[[nodiscard]] glm::quat SampleKeys(const std::vector<QuatKey>& keys, float t);
// Normalised linear interpolation on the shorter arc.
[[nodiscard]] inline glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float w) {
  const float s = glm::dot(a, b) < 0.0f ? -w : w;
  const float r = 1.0f - w;
  const glm::quat q(r * a.w + s * b.w, r * a.x + s * b.x, r * a.y + s * b.y, r * a.z + s * b.z);
  const float len2 = glm::dot(q, q);
  return len2 > 0.0f ? q * (1.0f / std::sqrt(len2)) : a;
}

template <typename F>
bool AnimationClip::VisitRange(double from, double to, bool includeFrom, F& visit, size_t& count) const {
  for (const AnimationEvent& e : events) {
    const double t = e.time;
    if (t < from || (t == from && !includeFrom)) continue;
    if (t > to) break;
    ++count;
    if (!visit(e)) return false;
  }
  return true;
}

template <typename F>
size_t AnimationClip::ForEachPassedEvent(double t0, double t1, bool looping, bool fromStart, F&& visit) const {
  size_t count = 0;
  if (events.empty() || !(t1 > t0)) return 0;
  const double len = length;
  if (!looping) {
    if (t0 > len) return 0;
    VisitRange(t0, std::min(t1, len), fromStart, visit, count);
    return count;
  }
  const double c0 = std::floor(t0 / len);
  const double c1 = std::floor(t1 / len);
  const double u0 = t0 - c0 * len;
  const double u1 = t1 - c1 * len;
  if (c0 == c1) {
    VisitRange(u0, u1, fromStart, visit, count);
    return count;
  }
  // The rest of the first cycle, its end included; whole cycles; the start of the last one.
  if (!VisitRange(u0, len, fromStart, visit, count)) return count;
  const double whole = std::min(c1 - c0 - 1.0, static_cast<double>(kMaxCyclesPerAdvance));
  for (double i = 0; i < whole; i += 1.0)
    if (!VisitRange(0.0, len, true, visit, count)) return count;
  VisitRange(0.0, u1, true, visit, count);
  return count;
}

}  // namespace engine
