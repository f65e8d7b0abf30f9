#pragma once
// The folder the running program was started from, as SDL reports it (SDL_GetBasePath), without
// a trailing separator; none when SDL cannot tell. Needs no SDL_Init.
#include <filesystem>
#include <optional>

namespace engine {

[[nodiscard]] std::optional<std::filesystem::path> SdlBasePath();

}  // namespace engine
