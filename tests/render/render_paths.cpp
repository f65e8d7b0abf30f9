/*
 * Returns the folder paths that the build passes in as macros.
 */
#include "render_paths.h"

namespace testutil {

const char* FontsDir() { return PP_FONTS_DIR; }
const char* GameAssetsDir() { return PP_GAME_ASSETS_DIR; }
const char* RenderOutDir() { return PP_RENDER_OUT_DIR; }

}  // namespace testutil
