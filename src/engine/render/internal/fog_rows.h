#pragma once
// Where a big opaque box needs no fog: the scene draws its rows below this bound with the
// fog-less program (the fog factor there is exactly zero) and only the rest with fog.
#include <glm/glm.hpp>

namespace engine {

// Rows of pixels from the bottom of a screen `height` pixels tall that no point of the world box
// (centre, half extents) lying at or beyond view depth `start` can reach: 0 when there are none,
// `height` when no part of the box is that deep. `view` looks along +z and `proj` maps view
// height y at depth z to clip y / w = proj[1][1] * y / z (Camera::View and Camera::Projection).
// Holds for any camera: only the box's view-space corners are used.
int FogFreeRows(const glm::mat4& view, const glm::mat4& proj, int height, float start, glm::vec3 centre, glm::vec3 half);

}  // namespace engine
