// Where the unit tests find the source tree's fixtures and assets, and the build folder.
// The folders are compiled into test_paths.cpp alone: every other test object is then the same in
// every checkout, and the compiler cache serves it to a fresh clone in another folder.
#pragma once

namespace testutil {

[[nodiscard]] const char* FixturesDir();  // tests/fixtures
[[nodiscard]] const char* AssetsDir();    // the source tree's assets/
[[nodiscard]] const char* BinaryDir();    // the build folder (the game's program, its copy of the assets)

}  // namespace testutil
