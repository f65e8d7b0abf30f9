/*
 * Returns folder paths that the build defines as string macros.
 */
#include "test_paths.h"

namespace testutil {

const char* FixturesDir() { return PP_FIXTURES_DIR; }
const char* AssetsDir() { return PP_ASSETS_DIR; }
const char* BinaryDir() { return PP_BINARY_DIR; }

}  // namespace testutil
