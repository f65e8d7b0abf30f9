#include "engine/render/internal/fog_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {

int FogFreeRows(const glm::mat4& view, const glm::mat4& proj, int height, float start, glm::vec3 centre, glm::vec3 half) {
  if (!(start > 0.0f)) return 0;  // fog from the eye on: no row is free of it
  std::array<glm::vec3, 8> c{};
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    c[static_cast<size_t>(i)] = glm::vec3(view * glm::vec4(centre + half * sign, 1.0f));
  }
  // The lowest the part of the box at depth >= start is drawn: the least of y / z over it. That
  // part is convex and y / z (z > 0) is linear-fractional, so the least is at one of its corners
  // (the box's own, or where an edge crosses the depth `start`).
  float lowest = std::numeric_limits<float>::max();
  for (size_t i = 0; i < 8; ++i) {
    if (c[i].z >= start) lowest = std::min(lowest, c[i].y / c[i].z);
    for (size_t bit = 1; bit < 8; bit <<= 1) {
      const size_t j = i | bit;
      if (j == i) continue;
      const float zi = c[i].z - start, zj = c[j].z - start;
      if ((zi < 0.0f) == (zj < 0.0f)) continue;
      lowest = std::min(lowest, (c[i].y + (c[j].y - c[i].y) * (zi / (zi - zj))) / start);
    }
  }
  if (lowest == std::numeric_limits<float>::max()) return height;  // nothing of it is that deep
  if (!std::isfinite(lowest)) return 0;
  const float ndc = proj[1][1] * lowest;
  // Pixel row r is centred at ndc (r + 0.5) * 2 / height - 1; one row spare for rounding.
  const float rows = std::floor((ndc + 1.0f) * 0.5f * static_cast<float>(height) - 0.5f) - 1.0f;
  if (!(rows > 0.0f)) return 0;
  return rows >= static_cast<float>(height) ? height : static_cast<int>(rows);
}

}  // namespace engine
