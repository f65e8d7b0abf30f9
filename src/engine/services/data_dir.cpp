/*
 * Works out the data folder from the environment, falling back to the password database and then
 * the working directory, without touching the disk.
 */
#include "engine/services/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

constexpr const char* kAppFolder = "piggyback-payday";

std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::string buffer(16384, '\0');
  // The lookup can return 0 with no entry found, so `found` is tested too. Its strings live in
  // `buffer`; the return copies the folder into a path before that goes away.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / kAppFolder;
  const std::filesystem::path home = HomeDir();
  if (home.empty()) return std::filesystem::path(".") / kAppFolder;
  return home / ".local" / "share" / kAppFolder;
}

std::filesystem::path PrefsFilePath(const std::filesystem::path& dataDir) { return dataDir / "prefs.json"; }

}  // namespace engine
