#pragma once
// GPU buffers for meshes that game code rewrites (engine::Mesh, held by a MeshFilter): each draw
// streams the mesh's vertices and triangles into one vertex array laid out like the primitives'
// (position with a zero capsule sign, normal), so the scene's mesh programs and their per-instance
// attributes (locations 2 to 8) draw it unchanged.
#include <cstddef>
#include <vector>

#include "engine/render/primitive_mesh.h"

namespace engine {

class Mesh;

class DynamicMeshBuffer {
 public:
  DynamicMeshBuffer() = default;
  ~DynamicMeshBuffer();
  DynamicMeshBuffer(const DynamicMeshBuffer&) = delete;
  DynamicMeshBuffer& operator=(const DynamicMeshBuffer&) = delete;

  // Needs a current GL context. Attributes 2 to 8 (seven vec4 per instance, `instanceStride`
  // bytes apart) come from the buffer's own instance store: the layout is set once, here.
  void Init(size_t instanceStride);
  void Release();
  // Uploads `mesh` and the instances to draw it with, and leaves its vertex array bound; returns
  // the number of indices to draw (unsigned 32-bit). A vertex without a normal gets (0, 1, 0).
  int Upload(const Mesh& mesh, const void* instances, size_t instanceBytes);

 private:
  unsigned m_Vao = 0, m_Vbo = 0, m_Ibo = 0, m_Instances = 0;
  std::vector<MeshVertex> m_Vertices;  // kept: uploading a mesh each frame allocates nothing
};

}  // namespace engine
