#pragma once
// A mesh built by game code (a sensor's view fan and the like) and the component that holds it
// on an object. Plain data, no GPU type: positions are in the holding object's local space, in
// world units; triangles are index triples into the vertices. The GL renderer draws the mesh
// of a MeshFilter that has a MeshRenderer beside it, in that renderer's colour and material.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine {

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : Name(std::move(name)) {}

  std::string Name;

  // Replaces the vertices. Triangles that no longer fit are dropped, normals are cleared.
  void SetVertices(std::span<const glm::vec3> vertices);
  // Replaces the triangles: three indices per triangle, each below the vertex count. A list
  // whose length is not a multiple of three or that names a missing vertex is refused: it logs
  // one error and leaves the mesh without triangles.
  void SetTriangles(std::span<const uint32_t> indices);
  // One unit normal per vertex: the normalised sum of (b - a) x (c - a) over the triangles
  // (a, b, c) that use it, so larger faces weigh more. In this left-handed frame (x right, y up,
  // z forward) a triangle wound clockwise as seen by a viewer faces that viewer. A vertex that
  // belongs to no triangle (or only to degenerate ones) gets (0, 0, 0).
  void RecalculateNormals();
  // Removes vertices, triangles and normals; keeps the name.
  void Clear();

  [[nodiscard]] const std::vector<glm::vec3>& Vertices() const { return m_Vertices; }
  [[nodiscard]] const std::vector<uint32_t>& Triangles() const { return m_Triangles; }
  [[nodiscard]] const std::vector<glm::vec3>& Normals() const { return m_Normals; }
  [[nodiscard]] size_t VertexCount() const { return m_Vertices.size(); }
  [[nodiscard]] size_t TriangleCount() const { return m_Triangles.size() / 3; }

 private:
  std::vector<glm::vec3> m_Vertices;
  std::vector<uint32_t> m_Triangles;
  std::vector<glm::vec3> m_Normals;
};

// Holds the mesh an object shows. The mesh is shared: whoever builds it (say FieldOfView) keeps
// its own pointer and rewrites it in place.
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> SharedMesh;

  [[nodiscard]] Mesh* GetMesh() const { return SharedMesh.get(); }
};
PP_COMPONENT_TYPE(MeshFilter);

}  // namespace engine
