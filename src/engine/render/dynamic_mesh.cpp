/*
 * Streams a CPU-side mesh and its instance data into GL buffers for an indexed, instanced draw.
 * Init records the attribute layout in a vertex array once, so Upload replaces only buffer
 * contents and hands back the index count. Init therefore comes before Upload, and buffers that
 * exist need the GL context current when Release or the destructor runs.
 */
#include "engine/render/dynamic_mesh.h"

#include <vector>

#include "engine/graphics/mesh_filter.h"
#include "engine/render/internal/gl.h"
#include "engine/render/primitive_mesh.h"

namespace engine {

DynamicMeshBuffer::~DynamicMeshBuffer() { Release(); }

void DynamicMeshBuffer::Init(size_t instanceStride) {
  glGenVertexArrays(1, &m_Vao);
  glGenBuffers(1, &m_Vbo);
  glGenBuffers(1, &m_Ibo);
  glGenBuffers(1, &m_Instances);
  glBindVertexArray(m_Vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  // The vertex array remembers this binding, so Upload reaches m_Ibo by binding m_Vao alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
  // Each glVertexAttribPointer call captures the current GL_ARRAY_BUFFER, so this bind must
  // precede the loop. Attribute a starts at byte 16 * a: a = 6 begins at 96 and ends at 112.
  glBindBuffer(GL_ARRAY_BUFFER, m_Instances);
  for (GLuint a = 0; a < 7; ++a) {
    glEnableVertexAttribArray(2 + a);
    glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(instanceStride), reinterpret_cast<void*>(a * 4 * sizeof(float)));
    glVertexAttribDivisor(2 + a, 1);
  }
  glBindVertexArray(0);
}

void DynamicMeshBuffer::Release() {
  if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
  if (m_Vbo) glDeleteBuffers(1, &m_Vbo);
  if (m_Ibo) glDeleteBuffers(1, &m_Ibo);
  if (m_Instances) glDeleteBuffers(1, &m_Instances);
  // Zeroed names make a repeated Release do nothing.
  m_Vao = m_Vbo = m_Ibo = m_Instances = 0;
}

int DynamicMeshBuffer::Upload(const Mesh& mesh, const void* instances, size_t instanceBytes) {
  const auto& positions = mesh.Vertices();
  const auto& normals = mesh.Normals();
  std::vector<MeshVertex>& vertices = m_Vertices;
  vertices.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    // A zero normal has no direction, so it is replaced just like one missing from a shorter
    // normals array.
    const glm::vec3 n = i < normals.size() && normals[i] != glm::vec3(0.0f) ? normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    vertices[i] = {{positions[i].x, positions[i].y, positions[i].z}, 0.0f, {n.x, n.y, n.z}};
  }
  const auto& indices = mesh.Triangles();
  glBindVertexArray(m_Vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, m_Instances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes), instances, GL_STREAM_DRAW);
  return static_cast<int>(indices.size());
}

}  // namespace engine
