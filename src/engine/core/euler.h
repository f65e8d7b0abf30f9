#pragma once
// Euler angles in the engine's left-handed convention: degrees, positive = clockwise when looking
// along the axis, applied about z first, then x, then y (world axes), so that a yaw of y degrees
// turns +z towards +x. This is the one place that convention lives; quaternions and matrices
// elsewhere are plain math.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// The rotation for Euler angles in degrees: yaw(y) * pitch(x) * roll(z).
[[nodiscard]] glm::quat QuatFromEuler(const glm::vec3& degrees);

// Euler angles in degrees, each in [0, 360), that give `q` back through QuatFromEuler. At the
// poles (pitch of +-90 degrees) the roll is reported as 0 and the yaw carries the turn.
[[nodiscard]] glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace engine
