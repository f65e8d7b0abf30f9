/*
 * Plays the game once and keeps a picture of each moment the tour reaches. The arguments and the
 * real window size are checked before anything is drawn. The tour then drives the game and calls
 * back at each moment; the callback renders the frame, writes it to disk and keeps it in memory
 * for the contact sheet made at the end. The names the tour returns as missed decide the exit
 * code.
 */
#include "gallery.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "game_tour.h"
#include "game_window.h"
#include "render_paths.h"

namespace rendertest {
namespace {

// A failed write is only reported: the run goes on and its exit code does not change.
void WritePng(const Image& img, const std::filesystem::path& path) {
  if (!SavePng(img, path)) std::fprintf(stderr, "gallery: could not write %s\n", path.string().c_str());
}

}  // namespace

int RunGallery(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_tests --gallery OUT_DIR WIDTHxHEIGHT [RENDER_SCALE]\n");
    return 2;
  }
  float scale = 1.0f;
  if (argc >= 3) {
    char* end = nullptr;
    scale = std::strtof(argv[2], &end);
    // Trailing characters, as in "0.5x", leave the end pointer short of the terminator; the
    // negated range test also refuses NaN.
    if (*end != '\0' || !(scale >= engine::GlRenderer::kMinRenderScale && scale <= 1.0f)) {
      std::fprintf(stderr, "render_tests --gallery: the render scale \"%s\" is not a number from %.2f to 1\n", argv[2],
                   static_cast<double>(engine::GlRenderer::kMinRenderScale));
      return 2;
    }
  }
  const std::filesystem::path out = argv[0];
  int width = 0, height = 0;
  std::string error;
  if (!engine::ParseResolution(argv[1], width, height, error)) {
    std::fprintf(stderr, "render_tests --gallery: %s\n", error.c_str());
    return 2;
  }
  Gpu* gpu = SharedGpu();
  if (!gpu || !gpu->platform.SetWindowSize(width, height)) {
    std::fprintf(stderr, "render_tests --gallery: no window of %dx%d (run under xvfb-run with a large enough screen)\n", width, height);
    return 1;
  }
  // Takes in the window's pending events after the resize, into an input state that the game never
  // sees.
  engine::InputState scratch;
  gpu->platform.PumpEvents(scratch);
  const glm::ivec2 drawn = gpu->platform.DrawableSize();
  // A screen that is too small can yield a smaller window, and the pictures would then not match
  // the size in their folder's name.
  if (drawn != glm::ivec2(width, height)) {
    std::fprintf(stderr, "render_tests --gallery: the window is %dx%d, not %dx%d (is the X screen large enough?)\n", drawn.x, drawn.y,
                 width, height);
    return 1;
  }
  const std::string shape = std::to_string(width) + "x" + std::to_string(height);
  // An existing folder is no error, and a real failure shows up when the first picture cannot be
  // written.
  std::error_code ec;
  std::filesystem::create_directories(out / shape, ec);

  std::vector<SheetFrame> frames;
  std::vector<std::string> missed;
  gpu->renderer.SetRenderScale(scale);
  {
    GameWindow game(*gpu);
    if (!game.loaded) {
      std::fprintf(stderr, "render_tests --gallery: the Game scene did not load\n");
      return 1;
    }
    // The first frames after a resize still show the old framebuffer size.
    game.Render();
    game.Render();
    missed = TourTheGame(game, [&](const std::string& moment) {
      Image img = game.Render();
      char name[64];
      // The number is taken before the frame is added, so the first file is 01, and the zero
      // padding keeps files sorted in tour order.
      std::snprintf(name, sizeof name, "%02zu_%s.png", frames.size() + 1, moment.c_str());
      WritePng(img, out / shape / name);
      frames.push_back({moment, std::move(img)});
    });
  }
  // The renderer is shared, so the scale must not stay behind for whatever draws next.
  gpu->renderer.SetRenderScale(1.0f);
  // Tall thumbnails are narrow: 540x960 becomes 270 wide at 480 high, so eight take 2160 pixels,
  // while four of 900x600 at 720 each take 2880.
  const int columns = width > height ? 4 : 8;
  const Image sheet = ContactSheet(frames, 480, columns, std::string(testutil::FontsDir()) + "/DejaVuSans-Bold.ttf");
  const std::filesystem::path sheetPath = out / ("sheet_" + shape + ".png");
  WritePng(sheet, sheetPath);
  std::printf("gallery %s: %zu frames in %s, contact sheet %s\n", shape.c_str(), frames.size(), (out / shape).string().c_str(),
              sheetPath.string().c_str());
  for (const std::string& m : missed) std::fprintf(stderr, "gallery %s: the tour never reached \"%s\"\n", shape.c_str(), m.c_str());
  return missed.empty() ? 0 : 1;
}

}  // namespace rendertest
