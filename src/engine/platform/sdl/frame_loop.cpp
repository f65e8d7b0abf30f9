#include "engine/platform/sdl/frame_loop.h"

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

namespace {

struct BrowserLoop {
  std::function<bool()> frame;
  std::function<int()> finished;
};

void BrowserFrame(void* arg) {
  auto* loop = static_cast<BrowserLoop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  EM_ASM({ Module.ppLoopRunning = false; });
  const std::unique_ptr<BrowserLoop> owned(loop);
  owned->finished();
}

}  // namespace

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finished) {
  auto* loop = new BrowserLoop{std::move(frame), std::move(finished)};
  // 0 fps: the browser's animation frames (requestAnimationFrame) pace the loop. Not simulating
  // an endless loop lets main() return normally; the runtime stays for the callbacks.
  emscripten_set_main_loop_arg(BrowserFrame, loop, 0, false);
  // The page tells a game that runs from one that stopped before its first frame.
  EM_ASM({ Module.ppLoopRunning = true; });
  return kLoopContinues;
}

#else

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finished) {
  while (frame()) {
  }
  return finished();
}

#endif

}  // namespace engine
