/*
 * Copies SDL's string before freeing it and strips trailing slashes, but keeps a lone "/" so that
 * the root folder remains a valid answer.
 */
#include "engine/platform/sdl/sdl_base_path.h"

#include <SDL.h>

#include <string>

namespace engine {

std::optional<std::filesystem::path> SdlBasePath() {
  char* base = SDL_GetBasePath();
  if (!base) return std::nullopt;
  std::string text(base);
  SDL_free(base);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty()) return std::nullopt;
  return std::filesystem::path(text);
}

}  // namespace engine
