/*
 * Keeps a mesh's vertex, index and normal arrays consistent while game code rewrites them. Build
 * in the order SetVertices, SetTriangles, RecalculateNormals: indices are checked against the
 * current vertices, and normals are computed from both.
 */
#include "engine/graphics/mesh_filter.h"

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"

namespace engine {

void Mesh::SetVertices(std::span<const glm::vec3> vertices) {
  m_Vertices.assign(vertices.begin(), vertices.end());
  m_Normals.clear();
  // One index that no longer fits drops the whole list: going from 4 vertices to 3 with index 3 in
  // use leaves no triangles.
  for (const uint32_t index : m_Triangles) {
    if (index >= m_Vertices.size()) {
      m_Triangles.clear();
      break;
    }
  }
}

void Mesh::SetTriangles(std::span<const uint32_t> indices) {
  m_Triangles.clear();
  if (indices.size() % 3 != 0) {
    Log::Errorf("Mesh \"{}\": {} triangle indices is not a whole number of triangles; the mesh has none", Name,
                indices.size());
    return;
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= m_Vertices.size()) {
      Log::Errorf("Mesh \"{}\": triangle index {} (at {}) names a vertex past the {} vertices; the mesh has none",
                  Name, indices[i], i, m_Vertices.size());
      return;
    }
  }
  // Reached only once every index has passed, so a refused list is never half stored.
  m_Triangles.assign(indices.begin(), indices.end());
}

void Mesh::RecalculateNormals() {
  std::vector<glm::vec3> sums(m_Vertices.size(), glm::vec3(0.0f));
  for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3) {
    const uint32_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
    // Twice the face's area along its normal: larger faces weigh more.
    const glm::vec3 face = glm::cross(m_Vertices[b] - m_Vertices[a], m_Vertices[c] - m_Vertices[a]);
    sums[a] += face;
    sums[b] += face;
    sums[c] += face;
  }
  for (glm::vec3& n : sums) {
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : glm::vec3(0.0f);
  }
  m_Normals = std::move(sums);
}

void Mesh::Clear() {
  m_Vertices.clear();
  m_Triangles.clear();
  m_Normals.clear();
}

// No field is registered: SharedMesh is set from code.
PP_COMPONENT_TYPE(MeshFilter) {}

}  // namespace engine
