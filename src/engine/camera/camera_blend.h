#pragma once
// How the camera brain moves from one live virtual camera to the next, and the pose it blends.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

enum class CameraBlendStyle : int { Cut = 0, EaseInOut = 1 };

struct CameraBlendDefinition {
  CameraBlendStyle Style = CameraBlendStyle::EaseInOut;
  float Time = 2.0f;  // seconds

  // A cut, or a blend that would take no time (also a negative or non-finite time).
  [[nodiscard]] bool IsCut() const { return Style == CameraBlendStyle::Cut || !(Time > 0.0f) || !(Time < 1e30f); }
  friend bool operator==(const CameraBlendDefinition&, const CameraBlendDefinition&) = default;
};

// Smoothstep 3t^2 - 2t^3 on [0, 1]: starts and ends at rest, symmetric around t = 0.5
// (weight(1 - t) = 1 - weight(t)), so a blend is halfway at half time.
[[nodiscard]] inline float EaseInOutWeight(float t) {
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return t * t * (3.0f - 2.0f * t);
}

// What a camera shows: world position, world rotation, vertical field of view in degrees.
struct CameraPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;

  // w = 0 gives a, w = 1 gives b; rotation along the shorter arc.
  [[nodiscard]] static CameraPose Lerp(const CameraPose& a, const CameraPose& b, float w) {
    return {glm::mix(a.position, b.position, w), glm::slerp(a.rotation, b.rotation, w),
            a.fieldOfView + (b.fieldOfView - a.fieldOfView) * w};
  }
};

}  // namespace engine
