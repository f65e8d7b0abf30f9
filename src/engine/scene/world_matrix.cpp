/*
 * Builds 4x4 transform matrices from position, rotation and scale, and multiplies them, a parent's
 * matrix on the left. The preprocessor picks one of two bodies for the same three functions: SSE
 * code that repeats glm's arithmetic step by step on four-float columns, or plain glm calls. In
 * the SSE branch values are loaded into registers, combined there, and stored back as a glm matrix
 * only at the end.
 */
#include "engine/scene/world_matrix.h"

#include <glm/gtc/matrix_transform.hpp>

#if defined(__SSE__) && !defined(__FMA__)
#include <xmmintrin.h>
#define PP_WORLD_MATRIX_SSE 1
#endif

namespace engine {

#ifdef PP_WORLD_MATRIX_SSE
namespace {

struct Columns {
  __m128 c[4];
};

// The lane is a template parameter because the shuffle mask must be a compile-time constant.
template <int k>
__m128 Splat(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k));
}

// Unaligned loads, since a glm::mat4 need not sit on a 16-byte boundary.
Columns Load(const glm::mat4& m) {
  return {{_mm_loadu_ps(&m[0].x), _mm_loadu_ps(&m[1].x), _mm_loadu_ps(&m[2].x), _mm_loadu_ps(&m[3].x)}};
}

glm::mat4 Store(const Columns& m) {
  glm::mat4 r;
  for (int j = 0; j < 4; ++j) _mm_storeu_ps(&r[j].x, m.c[j]);
  return r;
}

// glm's product: column j is ((a0 * b[j].x + a1 * b[j].y) + a2 * b[j].z) + a3 * b[j].w.
Columns Mul(const Columns& a, const Columns& b) {
  Columns r;
  for (int j = 0; j < 4; ++j) {
    __m128 s = _mm_mul_ps(a.c[0], Splat<0>(b.c[j]));
    // Keep this order of additions: float sums are not associative, so regrouping can change the
    // last bits.
    s = _mm_add_ps(s, _mm_mul_ps(a.c[1], Splat<1>(b.c[j])));
    s = _mm_add_ps(s, _mm_mul_ps(a.c[2], Splat<2>(b.c[j])));
    s = _mm_add_ps(s, _mm_mul_ps(a.c[3], Splat<3>(b.c[j])));
    r.c[j] = s;
  }
  return r;
}

Columns Local(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  const __m128 e0 = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
  const __m128 e1 = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
  const __m128 e2 = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
  const __m128 e3 = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
  // glm::translate: the last column is ((e0 * p.x + e1 * p.y) + e2 * p.z) + e3.
  __m128 t3 = _mm_mul_ps(e0, _mm_set1_ps(p.x));
  // Each product is zero outside its own lane, so p = (5, 6, 7) ends as (5, 6, 7, 1) once e3 is
  // added.
  t3 = _mm_add_ps(t3, _mm_mul_ps(e1, _mm_set1_ps(p.y)));
  t3 = _mm_add_ps(t3, _mm_mul_ps(e2, _mm_set1_ps(p.z)));
  t3 = _mm_add_ps(t3, e3);
  const Columns translate{{e0, e1, e2, t3}};
  // glm::mat4_cast: the rotation in the upper 3x3, zeros around it and a 1 in the corner.
  const glm::mat3 r = glm::mat3_cast(q);
  const Columns rotate{{_mm_setr_ps(r[0].x, r[0].y, r[0].z, 0.0f), _mm_setr_ps(r[1].x, r[1].y, r[1].z, 0.0f),
                        _mm_setr_ps(r[2].x, r[2].y, r[2].z, 0.0f), e3}};
  // glm::scale: each of the first three identity columns times its factor.
  const Columns scale{{_mm_mul_ps(e0, _mm_set1_ps(s.x)), _mm_mul_ps(e1, _mm_set1_ps(s.y)),
                       _mm_mul_ps(e2, _mm_set1_ps(s.z)), e3}};
  // Scale applies first, then rotation, then translation: with no rotation, s.x = 2 and p.x = 5
  // take x = 1 to 7.
  return Mul(Mul(translate, rotate), scale);
}

}  // namespace

glm::mat4 LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) { return Store(Local(p, q, s)); }

// A null `parent` means a root, whose world matrix is its local one.
glm::mat4 WorldMatrix(const glm::mat4* parent, const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  const Columns local = Local(p, q, s);
  return Store(parent ? Mul(Load(*parent), local) : local);
}

glm::mat4 MulMatrix(const glm::mat4& a, const glm::mat4& b) { return Store(Mul(Load(a), Load(b))); }

#else

glm::mat4 LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.0f), s);
}

// Must keep the same null-parent rule and operand order as the SSE branch.
glm::mat4 WorldMatrix(const glm::mat4* parent, const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  const glm::mat4 local = LocalMatrix(p, q, s);
  return parent ? *parent * local : local;
}

glm::mat4 MulMatrix(const glm::mat4& a, const glm::mat4& b) { return a * b; }

#endif

}  // namespace engine
