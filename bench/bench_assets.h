#pragma once
// The assets folder a benchmark plays with: $PP_ASSETS_DIR, or the build folder's copy next to
// the program (<build>/bench/NAME -> <build>/assets), or ./assets.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace bench {

inline std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("PP_ASSETS_DIR"); env && *env) return env;
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = '\0';
    const auto candidate = std::filesystem::path(exe).parent_path().parent_path() / "assets";
    if (std::filesystem::exists(candidate / "scenes" / "Game.json")) return candidate;
  }
  return "assets";
}

}  // namespace bench
