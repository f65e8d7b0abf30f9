#pragma once
// `render_tests --gallery OUT_DIR WIDTHxHEIGHT [RENDER_SCALE]`: plays the game tour (game_tour.h) in a window of
// that size and writes every moment as OUT_DIR/WIDTHxHEIGHT/NN_moment.png plus one contact sheet,
// OUT_DIR/sheet_WIDTHxHEIGHT.png, for people to review. A tool, not a test: it exits non-zero
// only when the window cannot open or a moment is never reached.
namespace rendertest {

int RunGallery(int argc, char** argv);

}  // namespace rendertest
