#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace engine {

unsigned BoneTrack::Channels() const {
  return (position.empty() ? 0u : kChannelPosition) | (rotation.empty() ? 0u : kChannelRotation) |
         (scale.empty() ? 0u : kChannelScale);
}

namespace {

// Clips have a handful of keys per track: a forward scan finds the span sooner than a binary
// search, and tracks longer than this are searched.
constexpr size_t kScannedKeys = 8;

// Index of the last key at or before t, and the weight towards the next one.
template <typename K>
size_t Locate(const std::vector<K>& keys, float t, float& weight) {
  weight = 0.0f;
  if (t <= keys.front().time) return 0;
  if (t >= keys.back().time) return keys.size() - 1;
  // Here front().time < t < back().time: the first key after t exists and is not the first
  // (the bound only matters to a t that is not a number).
  size_t next = 1;
  if (keys.size() <= kScannedKeys) {
    while (next + 1 < keys.size() && !(t < keys[next].time)) ++next;
  } else {
    next = static_cast<size_t>(
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; }) - keys.begin());
  }
  const size_t i = next - 1;
  const float span = keys[i + 1].time - keys[i].time;
  weight = (t - keys[i].time) / span;
  return i;
}

}  // namespace

glm::vec3 SampleKeys(const std::vector<Vec3Key>& keys, float t) {
  if (keys.empty()) return glm::vec3(0.0f);
  if (keys.size() == 1) return keys[0].value;  // a held value, whatever t is
  float w = 0.0f;
  const size_t i = Locate(keys, t, w);
  if (w == 0.0f) return keys[i].value;
  return keys[i].value + (keys[i + 1].value - keys[i].value) * w;
}

glm::quat SampleKeys(const std::vector<QuatKey>& keys, float t) {
  if (keys.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (keys.size() == 1) return keys[0].value;
  float w = 0.0f;
  const size_t i = Locate(keys, t, w);
  if (w == 0.0f) return keys[i].value;
  return Nlerp(keys[i].value, keys[i + 1].value, w);
}

glm::vec3 AnimationClip::RootOffset(double t) const {
  return SampleKeys(rootMotion, static_cast<float>(std::clamp(t, 0.0, static_cast<double>(length))));
}

glm::vec3 AnimationClip::RootMotionBetween(double t0, double t1, bool looping) const {
  if (rootMotion.empty() || !(t1 > t0)) return glm::vec3(0.0f);
  const double len = length;
  if (!looping) return RootOffset(std::min(t1, len)) - RootOffset(std::min(t0, len));
  // Differences are summed in double so a whole cycle adds up to the cycle's motion.
  const double c0 = std::floor(t0 / len);
  const double c1 = std::floor(t1 / len);
  const glm::dvec3 start(RootOffset(0.0));
  const glm::dvec3 end(RootOffset(len));
  const glm::dvec3 a(RootOffset(t0 - c0 * len));
  const glm::dvec3 b(RootOffset(t1 - c1 * len));
  if (c0 == c1) return glm::vec3(b - a);
  const glm::dvec3 total = (end - a) + (c1 - c0 - 1.0) * (end - start) + (b - start);
  return glm::vec3(total);
}

}  // namespace engine
