// Where the render checks find the fonts and the game's assets, and where they write their frames.
// The folders are compiled into render_paths.cpp alone: every other object is then the same in
// every checkout, and the compiler cache serves it to a fresh clone in another folder.
#pragma once

namespace testutil {

[[nodiscard]] const char* FontsDir();       // the build folder's copy of assets/fonts
[[nodiscard]] const char* GameAssetsDir();  // the build folder's copy of assets
[[nodiscard]] const char* RenderOutDir();   // frames kept for review

}  // namespace testutil
