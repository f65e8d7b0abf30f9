#include "engine/platform/web/browser_page.h"

#include <emscripten.h>

#include <utility>

namespace engine {
namespace {

std::function<void()>& PageHiddenHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void PersistBrowserStorage() {
  EM_ASM({
    if (Module.ppPersist) Module.ppPersist();
  });
}

void SetPageHiddenHandler(std::function<void()> handler) { PageHiddenHandler() = std::move(handler); }

void NotifyFrameShown(int64_t frames) {
  EM_ASM({
    if (Module.ppFrameShown) Module.ppFrameShown($0);
  }, static_cast<double>(frames));
}

}  // namespace engine

// Called by the page (web/pre.js) on visibilitychange to hidden and on pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void pp_page_hidden() {
  if (auto& handler = engine::PageHiddenHandler(); handler) handler();
}
