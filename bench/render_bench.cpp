// Frame times of the real game in a window, as a phone shows it: the built-in player plays
// levels 1 and 2 at 1080x1920 and each frame's game step, drawing and buffer swap are timed
// (glFinish before the clock stops, so software GL's rasteriser threads are counted). Prints
// p50, p95, p99 and the worst frame; it never fails on them. Needs a display (run it under Xvfb with
// a screen of at least 1080x1920) and is meant for software GL with two rasteriser threads:
//
//   LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1200x2000x24" bench/render_bench
//
// PP_RENDER_SIZE=WxH draws at another size; PP_RENDER_FRAMES=N plays N frames (default 2400);
// PP_RENDER_SCALE=F draws the 3D scene at that fraction of the window (the renderer's default
// otherwise);
// PP_RENDER_LOG=FILE writes one line per frame (its costs in ms, the scene's counts, the glyphs
// baked so far, how many times the atlas started over and the game's state), to see
// what is on screen in the slow ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "auto_player.h"
#include "bench_assets.h"
#include "engine/core/random.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/internal/gl.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "game/game_manager.h"
#include "game/game_setup.h"
#include "headless_world.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::AssetsDir;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

void BM_WindowedPlay(benchmark::State& state) {
  int width = 1080, height = 1920;
  if (const char* s = std::getenv("PP_RENDER_SIZE")) {
    std::string error;
    if (!engine::ParseResolution(s, width, height, error)) {
      state.SkipWithError(("PP_RENDER_SIZE: " + error).c_str());
      return;
    }
  }
  const int frames = std::getenv("PP_RENDER_FRAMES") ? std::max(60, std::atoi(std::getenv("PP_RENDER_FRAMES"))) : 2400;
  engine::SdlPlatform platform;
  engine::PlatformOptions o;
  o.width = width;
  o.height = height;
  o.vsync = false;
  o.title = "render bench";
  if (!platform.Init(o)) {
    state.SkipWithError("no window (run under Xvfb with a screen of at least the asked size)");
    return;
  }
  engine::GlRenderer renderer;
  if (!renderer.Init(AssetsDir() / "fonts")) {
    state.SkipWithError("the renderer could not start");
    return;
  }
  if (const char* s = std::getenv("PP_RENDER_SCALE"); s && *s) {
    char* end = nullptr;
    const float scale = std::strtof(s, &end);
    if (*end != '\0' || !(scale > 0.0f && scale <= 1.0f)) {
      state.SkipWithError("PP_RENDER_SCALE: not a number in (0, 1]");
      return;
    }
    renderer.SetRenderScale(scale);
  }
  std::vector<double> costs;
  FILE* log = nullptr;
  if (const char* path = std::getenv("PP_RENDER_LOG"); path && *path) {
    log = std::fopen(path, "w");
    if (!log) {
      state.SkipWithError((std::string("PP_RENDER_LOG: cannot write ") + path).c_str());
      return;
    }
    std::fprintf(log, "frame total_ms step_ms draw_ms objects draw_calls triangles shadows particles glyphs atlas_generation state\n");
  }
  double stepSeconds = 0.0, drawSeconds = 0.0;
  for (auto _ : state) {
    engine::Random::InitState(1);
    {
      // The game's own services without a device (sound, prefs in memory): only the picture is
      // measured.
      HeadlessWorld world;
      world.Resources().SetRoot(AssetsDir());
      const glm::ivec2 size = platform.DrawableSize();
      world.GetInput().screen = {size.x, size.y, 326.0f};
      InstallGameSubsystems(world);
      if (!world.LoadSceneNow("Game")) {
        state.SkipWithError("the scene \"Game\" is missing: set PP_ASSETS_DIR");
        return;
      }
      AutoPlayer player(world);
      double total = 0.0;
      for (int n = 0; n < frames; ++n) {
        (void)platform.PumpEvents(world.GetInput());
        player.BeforeFrame();
        const auto start = Clock::now();
        world.Step(1.0f / 60.0f);
        const auto stepped = Clock::now();
        renderer.RenderFrame(world, size.x, size.y);
        glFinish();
        platform.SwapBuffers();
        const auto end = Clock::now();
        const double cost = std::chrono::duration<double>(end - start).count();
        stepSeconds += std::chrono::duration<double>(stepped - start).count();
        drawSeconds += std::chrono::duration<double>(end - stepped).count();
        if (n >= 60) costs.push_back(cost);  // after the first second (shaders, caches)
        if (log) {
          const engine::SceneStats& s = renderer.Scene().Stats();
          const GameManager* game = world.FindObjectOfType<GameManager>();
          std::fprintf(log, "%d %.3f %.3f %.3f %d %d %d %d %d %zu %u %s\n", n, cost * 1e3, std::chrono::duration<double>(stepped - start).count() * 1e3,
                       std::chrono::duration<double>(end - stepped).count() * 1e3, s.objects, s.drawCalls, s.triangles, s.shadows,
                       s.particles, renderer.Fonts().BakedGlyphCount(), renderer.Fonts().Generation(),
                       game ? ToString(game->GameState()).c_str() : "-");
        }
        total += cost;
      }
      state.SetIterationTime(total);
    }
  }
  if (log) std::fclose(log);
  const glm::ivec2 size = platform.DrawableSize();
  const char* threads = std::getenv("LP_NUM_THREADS");
  char scale[32];
  std::snprintf(scale, sizeof scale, " scale=%.3g", static_cast<double>(renderer.RenderScale()));
  state.SetLabel(std::to_string(size.x) + "x" + std::to_string(size.y) + scale + " LP_NUM_THREADS=" + (threads ? threads : "(all)"));
  const double counted = static_cast<double>(state.iterations()) * frames;
  state.counters["p50_ms"] = Percentile(costs, 0.5) * 1e3;
  state.counters["p95_ms"] = Percentile(costs, 0.95) * 1e3;
  state.counters["p99_ms"] = Percentile(costs, 0.99) * 1e3;
  state.counters["max_ms"] = Percentile(costs, 1.0) * 1e3;
  state.counters["step_ms_mean"] = stepSeconds / counted * 1e3;
  state.counters["draw_ms_mean"] = drawSeconds / counted * 1e3;
  state.counters["frames_over_16.7ms"] = static_cast<double>(std::count_if(costs.begin(), costs.end(), [](double c) { return c > 1.0 / 60.0; }));
  renderer.Shutdown();
  platform.Shutdown();
}
BENCHMARK(BM_WindowedPlay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
