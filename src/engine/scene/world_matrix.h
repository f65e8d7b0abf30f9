#pragma once
// The matrices a Transform caches, made with exactly the arithmetic of glm's expressions: every
// element takes the same IEEE single operations in the same order (no fused multiply-adds), so
// the results are bit for bit glm's, zeros' signs and infinities included (a NaN stays a NaN; its
// payload follows operand order, which the compiler picks for glm's code as well). Where SSE is
// available four elements of a column are done at once; elsewhere glm does them.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// glm::translate(mat4(1), p) * glm::mat4_cast(q) * glm::scale(mat4(1), s), left to right.
[[nodiscard]] glm::mat4 LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s);
// parent * LocalMatrix(p, q, s), or LocalMatrix(p, q, s) without a parent.
[[nodiscard]] glm::mat4 WorldMatrix(const glm::mat4* parent, const glm::vec3& p, const glm::quat& q, const glm::vec3& s);
// a * b as glm multiplies them.
[[nodiscard]] glm::mat4 MulMatrix(const glm::mat4& a, const glm::mat4& b);

}  // namespace engine
