#pragma once
// Shared pieces of the render checks: one window with its GL context and renderer for the whole
// run (made on first use; null without a display, and the tests then skip), pixel access to
// what was drawn, and the scenes the checks and the frame-rate tool draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/graphics/mesh_renderer.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene/world.h"

namespace rendertest {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

struct Gpu {
  engine::SdlPlatform platform;
  engine::GlRenderer renderer;
};

// The shared window (540x960), or null when no window can be opened.
Gpu* SharedGpu();

#define REQUIRE_GPU(gpu)                                                   \
  rendertest::Gpu* gpu = rendertest::SharedGpu();                          \
  if (!gpu) GTEST_SKIP() << "no display: run under xvfb-run -s \"-screen 0 1200x2000x24\""

// The drawn frame, rows from the top (as in a PNG). Pixel(x, y) uses GL's convention: y from the
// bottom, like the engine's screen points.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  [[nodiscard]] glm::ivec3 Pixel(int x, int y) const;
  [[nodiscard]] glm::ivec3 Pixel(glm::vec2 p) const { return Pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
  // Pixels in [x0, x1) x [y0, y1) (y from the bottom) that differ from `other` by more than `tol`
  // in any channel.
  [[nodiscard]] int CountDifferent(const Image& other, int x0, int y0, int x1, int y1, int tol = 24) const;
  [[nodiscard]] int CountWhere(int x0, int y0, int x1, int y1, bool (*pred)(glm::ivec3)) const;
  [[nodiscard]] int DistinctColours() const;
};

// Renders one frame of `world` at the window's size and reads it back (before the swap).
Image RenderWorld(Gpu& gpu, engine::World& world);
// Reads the current framebuffer.
Image Capture(Gpu& gpu);
// Writes the image as a PNG file; false when it cannot be written.
bool SavePng(const Image& image, const std::filesystem::path& path);
// Writes the image as tests/render/out/<name>.png in the build folder, for people to look at.
void SaveForReview(const Image& image, const std::string& name);

int MaxChannelDelta(glm::ivec3 a, glm::ivec3 b);

// Scene pieces.
engine::Camera* AddCamera(engine::World& world, glm::vec3 position, glm::vec3 lookAt);
engine::MeshRenderer* AddMesh(engine::World& world, const std::string& mesh, glm::vec3 position, glm::vec3 scale,
                              glm::vec4 color, const std::string& material = "lit", engine::Transform* parent = nullptr);
// A carrier-like figure (about 1.9 tall, feet at `feet`): a body of the game's "money" material
// (the World's assets must hold it) showing `money` (-1.2 full .. 1.0 empty) and limbs; about a
// dozen renderers.
engine::MeshRenderer* AddFigure(engine::World& world, glm::vec3 feet, float money);
// The frame-rate tool's level-like scene: a track with figures, staircase, scenery, world text,
// confetti and a HUD; `objects` renderers in all (about). Points the World at the game's assets.
void BuildTypicalScene(engine::World& world, int objects);

}  // namespace rendertest
