#pragma once
// Where a run finds its assets. A program started from any folder uses the assets that were
// built or installed with it, not whatever "assets" folder the current folder happens to hold.
#include <filesystem>
#include <string_view>

#include "command_line.h"

// The folder of the running program: the target of `selfLink` (Linux's /proc/self/exe), else
// the folder of `argv0` made absolute (a bare name gives the current folder).
[[nodiscard]] std::filesystem::path ExecutableFolder(std::string_view argv0,
                                                     const std::filesystem::path& selfLink = "/proc/self/exe");
// The program's folder as the platform reports it: SDL's base path in builds with SDL, else (or
// when SDL cannot tell) ExecutableFolder(argv0).
[[nodiscard]] std::filesystem::path ProgramFolder(std::string_view argv0);
// The asset folder of a run: --assets when given; else "assets" beside the program (a build
// folder), else "../share/piggyback-payday/assets" from it (an installed layout, see the install
// rules); when neither exists, the one beside the program, so that messages name it.
[[nodiscard]] std::filesystem::path AssetsFolder(const CommandLine& cl, const std::filesystem::path& programFolder);
