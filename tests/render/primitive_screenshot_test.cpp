// The primitive meshes' geometry, and screenshots written and read back.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/internal/screenshot.h"
#include "engine/render/primitive_mesh.h"
#include "headless_world.h"
#include "render_fixture.h"
#include "render_paths.h"

namespace {

TEST(PrimitiveMesh, EveryShapeFitsTheUnitCubeAndFacesOutwardsAtEveryDetail) {
  for (int i = 0; i < engine::kPrimitiveMeshCount * engine::kMeshDetailCount; ++i) {
    // One counter covers the whole grid of shapes and details: the remainder picks the shape and
    // the quotient the detail, so all shapes at detail 0 come first, then all at detail 1.
    const auto kind = static_cast<engine::PrimitiveMesh>(i % engine::kPrimitiveMeshCount);
    const auto detail = static_cast<engine::MeshDetail>(i / engine::kPrimitiveMeshCount);
    const std::string name = std::string(engine::PrimitiveName(kind)) + " at detail " + std::to_string(static_cast<int>(detail));
    EXPECT_EQ(engine::PrimitiveFromName(engine::PrimitiveName(kind)), kind);
    const engine::MeshData m = engine::BuildPrimitive(kind, detail);
    ASSERT_FALSE(m.indices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    // The bounds start inside out, so the first vertex replaces both.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const engine::MeshVertex& v : m.vertices) {
      const glm::vec3 p(v.position[0], v.position[1], v.position[2]);
      lo = glm::min(lo, p), hi = glm::max(hi, p);
      EXPECT_NEAR(glm::length(glm::vec3(v.normal[0], v.normal[1], v.normal[2])), 1.0f, 1e-4f) << name;
      // A nonzero capSign marks a capsule vertex; on another shape it must stay zero.
      EXPECT_EQ(v.capSign != 0.0f, kind == engine::PrimitiveMesh::Capsule) << name;
    }
    EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f) << name;
    EXPECT_NEAR(hi.z - lo.z, 1.0f, 1e-4f) << name;
    // These three lie in one horizontal plane, so their expected height is 0 instead of 1.
    const bool flat = kind == engine::PrimitiveMesh::Plane || kind == engine::PrimitiveMesh::Disc || kind == engine::PrimitiveMesh::Ring;
    EXPECT_NEAR(hi.y - lo.y, flat ? 0.0f : 1.0f, 1e-4f) << name;
    EXPECT_NEAR(hi.y + lo.y, 0.0f, 1e-4f) << name << " is centred";
    // Clockwise seen from outside in the left-handed world, so cross(b - a, c - a) points out:
    // each triangle's winding agrees with its normals, and for
    // these convex shapes the normals point away from the centre.
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      // This has to stop the test on failure, because P below indexes the vertices without a check
      // of its own.
      ASSERT_LT(std::max({m.indices[t], m.indices[t + 1], m.indices[t + 2]}), m.vertices.size()) << name;
      const auto P = [&](size_t k) {
        const engine::MeshVertex& v = m.vertices[m.indices[t + k]];
        return glm::vec3(v.position[0], v.position[1], v.position[2]);
      };
      const glm::vec3 face = glm::cross(P(1) - P(0), P(2) - P(0));
      if (glm::length(face) < 1e-6f) continue;  // a pole's sliver (no area; its winding is rounding)
      const engine::MeshVertex& v = m.vertices[m.indices[t]];
      const glm::vec3 n(v.normal[0], v.normal[1], v.normal[2]);
      EXPECT_GT(glm::dot(face, n), 0.0f) << name << " triangle " << t / 3;
      const glm::vec3 mid = (P(0) + P(1) + P(2)) / 3.0f;
      // A flat shape passes through the centre, so the direction from the centre to a triangle
      // says nothing about which side is outside.
      if (!flat) {
        EXPECT_GT(glm::dot(n, mid), -1e-4f) << name << " triangle " << t / 3;
      }
    }
  }
  EXPECT_FALSE(engine::PrimitiveFromName("teapot").has_value());
}

TEST(Screenshot, SavesWhatWasDrawnAsAPng) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  rendertest::BuildTypicalScene(world, 60);
  gpu->platform.PumpEvents(world.GetInput());
  gpu->renderer.RenderFrame(world, rendertest::kWidth, rendertest::kHeight);
  // Captured before SaveScreenshot and the swap, since the back buffer's contents are undefined
  // once it has been swapped.
  const rendertest::Image drawn = rendertest::Capture(*gpu);
  const std::filesystem::path path = std::filesystem::path(testutil::RenderOutDir()) / "screenshot.png";
  std::filesystem::create_directories(path.parent_path());
  // A file left by an earlier run would otherwise be loaded and compared if nothing new were
  // written.
  std::filesystem::remove(path);
  ASSERT_TRUE(gpu->renderer.SaveScreenshot(path));
  gpu->platform.SwapBuffers();
  int w = 0, h = 0, n = 0;
  // The last argument forces three channels per pixel, the layout of drawn.rgb, whatever the file
  // holds; n receives the file's own channel count.
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, rendertest::kWidth);
  EXPECT_EQ(h, rendertest::kHeight);
  EXPECT_TRUE(std::equal(data, data + static_cast<size_t>(w) * h * 3, drawn.rgb.begin())) << "rows in image order, top first";
  stbi_image_free(data);
}

TEST(Screenshot, AnUnwritablePathIsReportedAndNothingElseHappens) {
  REQUIRE_GPU(gpu);
  engine::LogCapture cap;
  EXPECT_FALSE(engine::SaveScreenshot("/nonexistent-dir/shot.png", rendertest::kWidth, rendertest::kHeight));
  // The failure must give exactly one error, and the next check wants the path in it.
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("/nonexistent-dir/shot.png"), std::string::npos);
  // The folder here is the tests' own output folder, so it is the zero width that has to be
  // refused.
  EXPECT_FALSE(engine::SaveScreenshot(std::string(testutil::RenderOutDir()) + "/empty.png", 0, 10));
}

}  // namespace
