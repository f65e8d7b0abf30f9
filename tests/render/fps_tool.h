#pragma once
// `render_tests --fps WIDTH HEIGHT SECONDS [OBJECTS [FIRST_FRAME.png]]`: opens a WIDTHxHEIGHT
// window, draws the typical level-like scene (OBJECTS renderers, 200 by default, plus world text,
// confetti and a HUD) for SECONDS with vsync off, stepping the world each frame, and prints the
// time from start to the first frame and the frames per second (mean and median frame). A tool
// that prints figures, not a test.
namespace rendertest {

int RunFpsTool(int argc, char** argv);

}  // namespace rendertest
