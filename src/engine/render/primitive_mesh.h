#pragma once
// The primitive shapes objects are built from, as plain vertex data (no GL). Every primitive fits
// the unit cube centred on the origin and is scaled by its object's transform:
//   box 1x1x1; sphere of diameter 1; capsule 1 tall and 1 wide; cylinder and cone 1 tall with a
//   base of diameter 1 (cone apex up); plane 1x1 and disc of diameter 1 lying in XZ at y = 0,
//   facing +y; ring: that disc with its middle open (inner diameter 0.7); stairs: one step, a box whose top edges are bevelled so stacked steps read apart.
// Capsule vertices carry a cap sign (+1 top half, -1 bottom half) so the vertex shader keeps the
// ends round under a non-uniform scale: a capsule scaled (0.1, 0.3, 0.1) is a 0.3 tall limb
// with round ends of radius 0.05, not a stretched sphere.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class PrimitiveMesh : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Stairs, Cone, Disc, Ring };
inline constexpr int kPrimitiveMeshCount = 9;

struct MeshVertex {
  float position[3];
  float capSign;  // capsules only; 0 elsewhere
  float normal[3];
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

// "box", "sphere", ... as MeshRenderer::Mesh names them; nullopt for anything else.
[[nodiscard]] std::optional<PrimitiveMesh> PrimitiveFromName(std::string_view name);
[[nodiscard]] std::string_view PrimitiveName(PrimitiveMesh mesh);
// How finely round shapes are divided: fewer segments for objects small on the screen (boxes,
// planes and stairs are the same at every detail).
enum class MeshDetail : uint8_t { Fine, Coarse, Tiny };
inline constexpr int kMeshDetailCount = 3;
[[nodiscard]] MeshData BuildPrimitive(PrimitiveMesh mesh, MeshDetail detail = MeshDetail::Fine);

}  // namespace engine
