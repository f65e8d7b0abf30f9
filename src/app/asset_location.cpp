/*
 * Finds the program's folder, then the asset folder from it; a failed file system query moves on
 * to the next candidate instead of throwing.
 */
#include "asset_location.h"

#include <system_error>

#if PP_HAVE_SDL
#include "engine/platform/sdl/sdl_base_path.h"
#endif

std::filesystem::path ExecutableFolder(std::string_view argv0, const std::filesystem::path& selfLink) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink(selfLink, ec);
  // A relative target would count from the link's own folder, so it is passed over.
  if (!ec && self.is_absolute()) return self.parent_path();
  // Resolves against the current folder, so a relative argv0 needs this call before any directory
  // change.
  const std::filesystem::path program = std::filesystem::absolute(std::filesystem::path(argv0), ec);
  if (ec) return std::filesystem::current_path(ec);
  return program.parent_path();
}

std::filesystem::path ProgramFolder(std::string_view argv0) {
#if PP_HAVE_SDL
  if (const auto base = engine::SdlBasePath()) return *base;
#endif
  return ExecutableFolder(argv0);
}

std::filesystem::path AssetsFolder(const CommandLine& cl, const std::filesystem::path& programFolder) {
  // Returned unchecked, even if no such folder exists.
  if (!cl.assetsDir.empty()) return cl.assetsDir;
  const std::filesystem::path beside = programFolder / "assets";
  // From /usr/bin this reaches /usr/share/piggyback-payday/assets.
  const std::filesystem::path installed = programFolder / ".." / "share" / "piggyback-payday" / "assets";
  std::error_code ec;
  if (std::filesystem::is_directory(beside, ec)) return beside;
  if (std::filesystem::is_directory(installed, ec)) return installed;
  return beside;
}
