#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/world_matrix.h"

namespace {

// The glm expressions the Transform's cached matrices stood for, written out as before.
glm::mat4 GlmLocal(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.0f), s);
}

// Every element the same bits, but a NaN matches any NaN: which operand's payload a NaN carries
// follows the operand order the compiler picks for glm's own code too.
bool SameBits(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      if (std::isnan(a[c][r]) && std::isnan(b[c][r])) continue;
      if (std::memcmp(&a[c][r], &b[c][r], sizeof(float)) != 0) return false;
    }
  return true;
}

// Values that tell operation orders apart: signed zeros, denormals, huge and tiny magnitudes,
// infinities and a NaN, besides ordinary numbers.
std::vector<float> Specials() {
  const float inf = std::numeric_limits<float>::infinity();
  return {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 3.0e38f, -3.0e38f, 1.0e-40f, -1.0e-40f, 1.0e-20f, inf, -inf,
          std::numeric_limits<float>::quiet_NaN(), 0.3f, -7.25f};
}

TEST(WorldMatrix, LocalAndWorldMatricesAreGlmsBitForBit) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> any(-50.0f, 50.0f);
  const std::vector<float> specials = Specials();
  std::uniform_int_distribution<size_t> pick(0, specials.size() - 1);
  std::bernoulli_distribution special(0.15);
  const auto value = [&] { return special(rng) ? specials[pick(rng)] : any(rng); };
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const glm::vec3 p(value(), value(), value());
    // Mostly unit rotations, as transforms hold, and some that are not.
    glm::quat q(value(), value(), value(), value());
    if (i % 4 != 0) {
      const float len = glm::length(q);
      if (len > 1e-3f && std::isfinite(len)) q = q / len;
    }
    const glm::vec3 s(value(), value(), value());
    glm::mat4 parent;
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) parent[c][r] = value();
    const glm::mat4 local = GlmLocal(p, q, s);
    ASSERT_TRUE(SameBits(engine::LocalMatrix(p, q, s), local)) << "case " << i;
    ASSERT_TRUE(SameBits(engine::WorldMatrix(nullptr, p, q, s), local)) << "case " << i;
    ASSERT_TRUE(SameBits(engine::WorldMatrix(&parent, p, q, s), parent * local)) << "case " << i;
    ASSERT_TRUE(SameBits(engine::MulMatrix(parent, local), parent * local)) << "case " << i;
    ++checked;
  }
  EXPECT_EQ(checked, 20000);
}

// A -0 in a position component turns into +0 in glm's matrix (its translate adds a +0): the
// cached matrix must keep that, since positions read from it are traced and hashed.
TEST(WorldMatrix, SignedZerosComeOutAsGlmMakesThem) {
  const glm::vec3 p(-0.0f, -0.0f, -0.0f);
  const glm::quat q(1.0f, -0.0f, 0.0f, -0.0f);
  const glm::vec3 s(-1.0f, 1.0f, -0.0f);
  EXPECT_TRUE(SameBits(engine::LocalMatrix(p, q, s), GlmLocal(p, q, s)));
  EXPECT_FALSE(std::signbit(engine::LocalMatrix(p, q, s)[3].x));
}

}  // namespace
