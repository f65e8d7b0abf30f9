#pragma once
// Where the user's saved data lives.
#include <filesystem>

namespace engine {

// $XDG_DATA_HOME/piggyback-payday when XDG_DATA_HOME is an absolute path (relative values are
// ignored, as the XDG rules say), else ~/.local/share/piggyback-payday (home from $HOME, else the
// password database), else ./piggyback-payday. Only computes the path: stores create the folder
// when they first write into it. The app's --data-dir flag replaces it.
[[nodiscard]] std::filesystem::path DefaultDataDir();

// The preferences file inside a data folder.
[[nodiscard]] std::filesystem::path PrefsFilePath(const std::filesystem::path& dataDir);

}  // namespace engine
