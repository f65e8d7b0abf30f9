// The render test binary: GoogleTest by default; `--fps WIDTH HEIGHT SECONDS` measures frame
// rates of a typical scene instead (see fps_tool.h), `--gallery OUT_DIR WIDTHxHEIGHT` renders
// the game's moments for review (see gallery.h).
#include <gtest/gtest.h>

#include <cstring>

#include "fps_tool.h"
#include "gallery.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--fps") == 0) return rendertest::RunFpsTool(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "--gallery") == 0) return rendertest::RunGallery(argc - 2, argv + 2);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
