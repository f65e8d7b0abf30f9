/*
 * Generates the vertex and index lists of the primitive shapes and maps shape names to enum values
 * and back. BuildPrimitive turns the requested detail into segment and stack counts and calls one
 * shape function, which fills a local Builder and hands the result out through Take. Curved shapes
 * append rows of vertices in one unbroken run and let Grid join them by index arithmetic.
 * Triangles are ordered so that cross(b - a, c - a) points out of the shape; SceneRenderer culls
 * by that order, so a swapped pair of indices makes a closed shape's face vanish.
 */
#include "engine/render/primitive_mesh.h"

#include <array>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Stacks must be even: CapsuleMesh gives each round end half of them by integer division.
struct Detail {
  int segments;  // around the y axis
  int stacks;    // pole to pole
};
constexpr Detail kFine{24, 16};
constexpr Detail kCoarse{12, 8};  // for objects a few dozen pixels tall
constexpr Detail kTiny{8, 4};     // for objects a dozen pixels or so across

class Builder {
 public:
  explicit Builder(Detail d) : detail(d) {}
  // Segment number `segments` is a full turn, so loops that include it end with a second vertex at
  // the starting angle.
  [[nodiscard]] float Angle(int segment) const {
    return glm::two_pi<float>() * static_cast<float>(segment) / static_cast<float>(detail.segments);
  }
  const Detail detail;

  // Returns the new vertex's index. Indices are 16-bit, so a mesh must stay within 65536 vertices;
  // the fine sphere has 17 * 25 = 425.
  uint16_t Vertex(glm::vec3 p, glm::vec3 n, float cap = 0.0f) {
    m_Data.vertices.push_back({{p.x, p.y, p.z}, cap, {n.x, n.y, n.z}});
    return static_cast<uint16_t>(m_Data.vertices.size() - 1);
  }
  void Triangle(uint16_t a, uint16_t b, uint16_t c) { m_Data.indices.insert(m_Data.indices.end(), {a, b, c}); }
  // A flat face from corners given clockwise seen from outside in the left-handed world (3 or 4
  // of them); the normal is cross(c1 - c0, c2 - c0).
  void Face(std::initializer_list<glm::vec3> corners) {
    const glm::vec3* c = corners.begin();
    const glm::vec3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
    const uint16_t first = static_cast<uint16_t>(m_Data.vertices.size());
    // Corners are not shared between faces, so each face keeps its own normal and the edges stay
    // hard.
    for (const glm::vec3& p : corners) Vertex(p, n);
    // A fan from the first corner, so the outline must be convex: four corners give (0, 1, 2) and
    // (0, 2, 3).
    for (size_t i = 1; i + 1 < corners.size(); ++i) Triangle(first, static_cast<uint16_t>(first + i), static_cast<uint16_t>(first + i + 1));
  }
  // A (rows+1) x (cols+1) grid of vertices already added from `first`, rows top to bottom,
  // columns around the y axis in the sense of a positive yaw (+z towards +x).
  void Grid(uint16_t first, int rows, int cols) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // The stride is cols + 1 because the closing column is stored too: with 24 columns, row 1
        // starts at first + 25.
        const auto at = [&](int rr, int cc) { return static_cast<uint16_t>(first + rr * (cols + 1) + cc); };
        Triangle(at(r, c), at(r + 1, c), at(r + 1, c + 1));
        Triangle(at(r, c), at(r + 1, c + 1), at(r, c + 1));
      }
  }
  // Moves the lists out of the builder, so it must be the last call.
  MeshData Take() { return std::move(m_Data); }

 private:
  MeshData m_Data;
};

// Angle 0 points along +z and a quarter turn along +x; the winding in Grid and Cap depends on this
// sense.
glm::vec3 Around(float angle, float radius, float y) { return {radius * std::sin(angle), y, radius * std::cos(angle)}; }


void BoxFaces(Builder& b, float bevel) {
  const float h = 0.5f;
  // A bevel of 0.06 puts both at 0.44, so the sloped faces run from (0.5, 0.44) to (0.44, 0.5) and
  // meet at the corners without gaps.
  const float s = h - bevel;  // top of the sides
  const float t = h - bevel;  // half size of the top face
  b.Face({{-h, -h, h}, {h, -h, h}, {h, s, h}, {-h, s, h}});      // +z
  b.Face({{h, -h, -h}, {-h, -h, -h}, {-h, s, -h}, {h, s, -h}});  // -z
  b.Face({{h, -h, h}, {h, -h, -h}, {h, s, -h}, {h, s, h}});      // +x
  b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, s, h}, {-h, s, -h}});  // -x
  b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // bottom
  b.Face({{-t, h, t}, {t, h, t}, {t, h, -t}, {-t, h, -t}});      // top
  // Without a bevel the sloped faces would have no area, and normalizing their zero cross product
  // would give NaN normals.
  if (bevel <= 0.0f) return;
  b.Face({{-h, s, h}, {h, s, h}, {t, h, t}, {-t, h, t}});
  b.Face({{h, s, -h}, {-h, s, -h}, {-t, h, -t}, {t, h, -t}});
  b.Face({{h, s, h}, {h, s, -h}, {t, h, -t}, {t, h, t}});
  b.Face({{-h, s, -h}, {-h, s, h}, {-t, h, t}, {-t, h, -t}});
}

// A disc of radius 0.5 at height y facing up (+1) or down (-1).
void Cap(Builder& b, float y, float facing) {
  const glm::vec3 n(0.0f, facing, 0.0f);
  const uint16_t centre = b.Vertex({0.0f, y, 0.0f}, n);
  const uint16_t first = static_cast<uint16_t>(centre + 1);
  // The rim has its own vertices because its normals point along y, unlike those of the side wall
  // it touches.
  for (int i = 0; i <= b.detail.segments; ++i) b.Vertex(Around(b.Angle(i), 0.5f, y), n);
  for (int i = 0; i < b.detail.segments; ++i) {
    const auto a = static_cast<uint16_t>(first + i);
    const auto c = static_cast<uint16_t>(first + i + 1);
    // Growing angles face up; a downward disc swaps the last two indices to face outward.
    if (facing > 0.0f)
      b.Triangle(centre, a, c);
    else
      b.Triangle(centre, c, a);
  }
}

// Rings of a sphere of radius 0.5 from polar angle `from` to `to` (0 = top pole).
void SphereBand(Builder& b, float from, float to, int stacks, float cap) {
  uint16_t first = 0;
  for (int r = 0; r <= stacks; ++r) {
    const float polar = from + (to - from) * static_cast<float>(r) / static_cast<float>(stacks);
    for (int c = 0; c <= b.detail.segments; ++c) {
      // A unit direction, used as the normal and, halved, as the position.
      const glm::vec3 n = Around(b.Angle(c), std::sin(polar), std::cos(polar));
      const uint16_t v = b.Vertex(n * 0.5f, n, cap);
      if (r == 0 && c == 0) first = v;
    }
  }
  // A row at a pole falls on one point, so one triangle of each quad there has no area and draws
  // nothing.
  b.Grid(first, stacks, b.detail.segments);
}

MeshData Sphere(Detail d) {
  Builder b(d);
  SphereBand(b, 0.0f, glm::pi<float>(), b.detail.stacks, 0.0f);
  return b.Take();
}

MeshData CapsuleMesh(Detail d) {
  Builder b(d);
  const float half = glm::half_pi<float>();
  SphereBand(b, 0.0f, half, b.detail.stacks / 2, 1.0f);
  uint16_t body = 0;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c <= b.detail.segments; ++c) {
      const glm::vec3 n = Around(b.Angle(c), 1.0f, 0.0f);
      // Both rows lie at y = 0; the vertex shader separates them by cap sign. At scale (0.1, 0.3,
      // 0.1) the half length is 0.15 - 0.05 = 0.1, so they land at +0.1 and -0.1, with the poles
      // at +0.15 and -0.15.
      const uint16_t v = b.Vertex(n * 0.5f, n, r == 0 ? 1.0f : -1.0f);
      if (r == 0 && c == 0) body = v;
    }
  b.Grid(body, 1, b.detail.segments);
  SphereBand(b, half, glm::pi<float>(), b.detail.stacks / 2, -1.0f);
  return b.Take();
}

MeshData Cylinder(Detail d) {
  Builder b(d);
  uint16_t first = 0;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c <= b.detail.segments; ++c) {
      const glm::vec3 n = Around(b.Angle(c), 1.0f, 0.0f);
      const uint16_t v = b.Vertex(Around(b.Angle(c), 0.5f, r == 0 ? 0.5f : -0.5f), n);
      if (r == 0 && c == 0) first = v;
    }
  b.Grid(first, 1, b.detail.segments);
  Cap(b, 0.5f, 1.0f);
  Cap(b, -0.5f, -1.0f);
  return b.Take();
}

MeshData Cone(Detail d) {
  Builder b(d);
  // Side normals lean up by radius / height = 0.5.
  for (int c = 0; c < b.detail.segments; ++c) {
    const float a0 = b.Angle(c);
    const float a1 = b.Angle(c + 1);
    const float mid = 0.5f * (a0 + a1);
    // The apex is repeated for each segment, with the normal of that segment's middle, because one
    // shared vertex could lean only one way.
    const uint16_t apex = b.Vertex({0.0f, 0.5f, 0.0f}, glm::normalize(Around(mid, 1.0f, 0.5f)));
    const uint16_t p0 = b.Vertex(Around(a0, 0.5f, -0.5f), glm::normalize(Around(a0, 1.0f, 0.5f)));
    const uint16_t p1 = b.Vertex(Around(a1, 0.5f, -0.5f), glm::normalize(Around(a1, 1.0f, 0.5f)));
    b.Triangle(apex, p0, p1);
  }
  Cap(b, -0.5f, -1.0f);
  return b.Take();
}

MeshData Plane(Detail d) {
  Builder b(d);
  b.Face({{-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, -0.5f}});
  return b.Take();
}

MeshData Disc(Detail d) {
  Builder b(d);
  Cap(b, 0.0f, 1.0f);
  return b.Take();
}

MeshData Ring(Detail d) {
  constexpr float kInner = 0.35f;
  Builder b(d);
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  const uint16_t first = b.Vertex(Around(0.0f, kInner, 0.0f), up);
  b.Vertex(Around(0.0f, 0.5f, 0.0f), up);
  for (int i = 1; i <= d.segments; ++i) {
    b.Vertex(Around(b.Angle(i), kInner, 0.0f), up);
    b.Vertex(Around(b.Angle(i), 0.5f, 0.0f), up);
    // Inner and outer vertices alternate, so segment 1 joins the pair 0, 1 to the pair 2, 3.
    const auto in0 = static_cast<uint16_t>(first + 2 * (i - 1)), out0 = static_cast<uint16_t>(in0 + 1);
    const auto in1 = static_cast<uint16_t>(in0 + 2), out1 = static_cast<uint16_t>(in0 + 3);
    b.Triangle(in0, out0, out1);
    b.Triangle(in0, out1, in1);
  }
  return b.Take();
}

MeshData Box(float bevel) {
  // Any detail would do, as BoxFaces never reads it.
  Builder b(kFine);
  BoxFaces(b, bevel);
  return b.Take();
}

// Must keep the order of PrimitiveMesh: both lookups below treat the position as the enum value.
constexpr std::array<std::string_view, kPrimitiveMeshCount> kNames = {"box", "sphere", "capsule", "cylinder",
                                                                       "plane", "stairs", "cone", "disc", "ring"};

}  // namespace

std::optional<PrimitiveMesh> PrimitiveFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<PrimitiveMesh>(i);
  return std::nullopt;
}

std::string_view PrimitiveName(PrimitiveMesh mesh) { return kNames[static_cast<size_t>(mesh)]; }

MeshData BuildPrimitive(PrimitiveMesh mesh, MeshDetail detail) {
  const Detail d = detail == MeshDetail::Tiny ? kTiny : detail == MeshDetail::Coarse ? kCoarse : kFine;
  switch (mesh) {
    case PrimitiveMesh::Box: return Box(0.0f);
    case PrimitiveMesh::Sphere: return Sphere(d);
    case PrimitiveMesh::Capsule: return CapsuleMesh(d);
    case PrimitiveMesh::Cylinder: return Cylinder(d);
    case PrimitiveMesh::Plane: return Plane(d);
    case PrimitiveMesh::Stairs: return Box(0.06f);
    case PrimitiveMesh::Cone: return Cone(d);
    case PrimitiveMesh::Disc: return Disc(d);
    case PrimitiveMesh::Ring: return Ring(d);
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return Box(0.0f);
}

}  // namespace engine
