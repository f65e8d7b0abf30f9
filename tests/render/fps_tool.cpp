/*
 * Measures how fast the renderer draws a live scene. The arguments are checked first, then the
 * window, the renderer and the world are set up in that order, since the renderer needs the
 * window's GL context. Each pass of the loop takes events, steps the world, draws and swaps, so
 * the figures include the simulation as well as the drawing. Clock readings at the start, after
 * setup and after the first finished frame become the printed figures. Bad arguments return 2, a
 * failed setup 1.
 */
#include "fps_tool.h"
#include "headless_world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/internal/gl.h"
#include "engine/scene/world.h"
#include "render_fixture.h"
#include "render_paths.h"

namespace rendertest {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int RunFpsTool(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_tests --fps WIDTH HEIGHT SECONDS [OBJECTS [FIRST_FRAME.png]]\n");
    return 2;
  }
  int width = 0, height = 0;
  std::string error;
  if (!engine::ParseResolution(std::string(argv[0]) + "x" + argv[1], width, height, error)) {
    std::fprintf(stderr, "render_tests --fps: %s\n", error.c_str());
    return 2;
  }
  const double seconds = std::atof(argv[2]);
  const int objects = argc >= 4 ? std::atoi(argv[3]) : 200;
  // Text that is not a number reads as 0 and is refused here; the negated test also refuses NaN.
  if (!(seconds > 0.0) || seconds > 3600.0 || objects < 10 || objects > 100000) {
    std::fprintf(stderr, "render_tests --fps: SECONDS must be 0..3600 and OBJECTS 10..100000\n");
    return 2;
  }
  engine::Log::SetEcho(true);
  engine::SdlPlatform platform;
  engine::PlatformOptions o;
  o.width = width;
  o.height = height;
  // With vsync on, the swap would wait for the display and cap the rate being measured.
  o.vsync = false;
  o.title = "render fps";
  if (!platform.Init(o)) return 1;
  engine::GlRenderer renderer;
  if (!renderer.Init(testutil::FontsDir())) return 1;
  HeadlessWorld world;
  BuildTypicalScene(world, objects);
  const Clock::time_point built = Clock::now();

  int frames = 0;
  Clock::time_point firstFrame{};
  // The time runs from the end of setup, so slow loading does not shorten the measurement.
  const Clock::time_point until = built + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::time_point now = built;
  std::vector<double> frameMs;
  while (now < until) {
    const engine::PumpResult r = platform.PumpEvents(world.GetInput());
    if (r.quit) break;
    world.Step(platform.MeasureFrameDelta());
    const glm::ivec2 size = platform.DrawableSize();
    renderer.RenderFrame(world, size.x, size.y);
    // Saved before the swap, because the back buffer's content is undefined after it.
    if (frames == 0 && argc >= 5) renderer.SaveScreenshot(argv[4]);
    platform.SwapBuffers();
    if (frames == 0) {
      // GL only queues work, so without this wait the first frame would be stamped before it was
      // drawn.
      glFinish();
      firstFrame = Clock::now();
    }
    ++frames;
    const Clock::time_point last = now;
    now = Clock::now();
    // The first frame's interval is left out.
    if (frames > 1) frameMs.push_back(Ms(last, now));
  }
  // The median frame is steadier than the mean on a shared machine.
  std::sort(frameMs.begin(), frameMs.end());
  const double median = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
  const glm::ivec2 size = platform.DrawableSize();
  // Counted from the end of the first frame, so the mean divides one frame fewer: 601 frames with
  // 10 s measured give 600 / 10 = 60 fps.
  const double measured = Ms(firstFrame, now) / 1000.0;
  const engine::SceneStats& s = renderer.Scene().Stats();
  // Mesa's llvmpipe takes its thread count from this variable, so software-rendered figures
  // compare only at equal values.
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("render fps: %dx%d, %d renderers drawn (%d culled), %d triangles, %d draw calls, %d particles, LP_NUM_THREADS=%s\n",
              size.x, size.y, s.objects, s.culled, s.triangles, s.drawCalls + renderer.Canvas().LastDrawCalls(), s.particles,
              threads ? threads : "(all)");
  std::printf("render fps: first frame %.0f ms after start (window+GL+scene %.0f ms); %d frames in %.2f s = %.1f fps; median frame %.2f ms = %.1f fps\n",
              Ms(start, firstFrame), Ms(start, built), frames, measured, frames > 1 && measured > 0.0 ? (frames - 1) / measured : 0.0, median,
              median > 0.0 ? 1000.0 / median : 0.0);
  return 0;
}

}  // namespace rendertest
