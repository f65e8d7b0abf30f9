// Euler angles in the world's left-handed convention: a yaw turns +z towards +x, a pitch tips +z
// down, a roll turns +x towards +y, applied roll, then pitch, then yaw.
#include "engine/core/euler.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(EulerTest, SingleAxesTurnTheWayTheWorldConventionSays) {
  ExpectNear(engine::QuatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0}, "yaw: forward turns right");
  ExpectNear(engine::QuatFromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0}, "pitch: forward tips down");
  ExpectNear(engine::QuatFromEuler({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0}, "roll: right turns up");
}

TEST(EulerTest, RollThenPitchThenYaw) {
  // Pitch 90 then yaw 90 sends forward down; the other order would send it right.
  ExpectNear(engine::QuatFromEuler({90, 90, 0}) * glm::vec3(0, 0, 1), {0, -1, 0}, "pitch before yaw");
  // Roll 90 then pitch 90: right turns up, then stays up (the pitch turns about x).
  ExpectNear(engine::QuatFromEuler({90, 0, 90}) * glm::vec3(1, 0, 0), {0, 0, 1}, "roll before pitch");
}

TEST(EulerTest, AnglesRoundTripIncludingAtThePoles) {
  const glm::vec3 cases[] = {{0, 0, 0}, {30, 40, 50}, {350, 10, 200}, {-20, 270, 15}, {89, 120, 30}, {90, 45, 0}, {270, 10, 0}};
  for (const glm::vec3& e : cases) {
    const glm::quat q = engine::QuatFromEuler(e);
    const glm::vec3 back = engine::EulerFromQuat(q);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(back[i] >= 0.0f && back[i] < 360.0f) << back[i];
    const glm::quat again = engine::QuatFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(q, again)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
  }
}

}  // namespace
