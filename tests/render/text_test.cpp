// Fonts and text: glyphs baked at the exact pixel size, UTF-8 from outside, layout (alignment,
// wrapping, line breaks, mixed sizes), missing fonts, and text drawn where it is asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "headless_world.h"
#include "engine/core/log.h"
#include "engine/render/font_library.h"
#include "engine/render/text_layout.h"
#include "render_fixture.h"
#include "render_paths.h"

namespace {

using engine::FontLibrary;
using engine::TextAlignment;
using engine::TextLayout;

// The function-local statics load the directory once, on the first call, and every later caller
// shares the same library. Glyphs baked by one test are therefore still cached in the next, so a
// test that counts pages or frames builds its own FontLibrary. The expectation runs on each call,
// so a failed load shows up in each test that uses the fonts.
FontLibrary& Fonts() {
  static FontLibrary fonts;
  static const bool loaded = fonts.LoadDirectory(testutil::FontsDir());
  EXPECT_TRUE(loaded) << "fonts expected in " << testutil::FontsDir();
  return fonts;
}

// Starts inside out, so the first quad replaces all four limits; a layout without quads keeps minX
// above maxX.
struct Box {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};
Box Bounds(const TextLayout& l) {
  Box b;
  for (const engine::GlyphQuad& q : l.quads) {
    b.minX = std::min(b.minX, q.min.x), b.minY = std::min(b.minY, q.min.y);
    b.maxX = std::max(b.maxX, q.max.x), b.maxY = std::max(b.maxY, q.max.y);
  }
  return b;
}

TEST(FontLibrary, GlyphsAreBakedAtTheExactPixelSizeAndCached) {
  FontLibrary& fonts = Fonts();
  for (int px : {9, 12, 24, 37, 48, 96, 200}) {
    // At 24 px the expected height is 0.729 * 24 = 17.5, so with the tolerance of 1.5 a
    // whole-pixel box of 16 to 18 rows passes.
    const engine::GlyphInfo& h = fonts.Glyph(false, px, 'H');
    // DejaVu's capitals are 0.729 em tall.
    EXPECT_NEAR(h.top - h.bottom, 0.729f * static_cast<float>(px), 1.5f) << px << " px";
    EXPECT_TRUE(h.present);
    // v runs from 0 to 1 over the page, so the difference times the page size is the glyph's
    // height in texels.
    const float texels = (h.v1 - h.v0) * FontLibrary::kPageSize;
    EXPECT_NEAR(texels, static_cast<float>(h.top - h.bottom), 0.01f) << "one texel per pixel";
  }
  // Taken after the loop has baked 'H' at 24 px, so the repeated request below must come from the
  // cache and leave the count alone.
  const size_t baked = fonts.BakedGlyphCount();
  (void)fonts.Glyph(false, 24, 'H');
  EXPECT_EQ(fonts.BakedGlyphCount(), baked);
  EXPECT_GT(fonts.Glyph(true, 24, 'H').advance, fonts.Glyph(false, 24, 'H').advance) << "bold is its own face";
  EXPECT_FALSE(fonts.Glyph(false, 24, 0x10FFF0).present) << "a codepoint the face lacks";
  // The size conversion has to survive any float: huge values clamp to the maximum, and NaN, which
  // has no defined conversion to int, must still give a usable size.
  EXPECT_EQ(FontLibrary::PixelSizeFor(1e9f), FontLibrary::kMaxPixelSize);
  EXPECT_EQ(FontLibrary::PixelSizeFor(std::numeric_limits<float>::quiet_NaN()), 1);
}

// Coverage of the atlas texel (u, v) of a page, 0..1.
float Texel(FontLibrary& fonts, int page, int x, int y) {
  // Lookups may fall one texel outside a box that touches the page edge; they read as empty
  // instead of running off the pixel array.
  if (x < 0 || y < 0 || x >= FontLibrary::kPageSize || y >= FontLibrary::kPageSize) return 0.0f;
  // Pages are row-major with one byte per texel. The casts come before the multiplication, so the
  // index is computed in size_t.
  return static_cast<float>(fonts.Page(page).pixels[static_cast<size_t>(y) * FontLibrary::kPageSize + static_cast<size_t>(x)]) / 255.0f;
}

// Rebuilds each outline from the plain glyph's texels and compares it with the baked one texel by
// texel, so a change to the baking must keep the same blend and not just a similar shape.
TEST(FontLibrary, AnOutlineGlyphHoldsWhatItsEightMovedCopiesBlendTo) {
  FontLibrary& fonts = Fonts();
  struct Case {
    bool bold;
    int px;
    uint32_t cp;
    int radius;
  };
  // Thin and round strokes, a radius wider than a stroke, a glyph with holes.
  for (const Case c : {Case{false, 14, 'i', 1}, Case{true, 40, 'O', 3}, Case{true, 90, '8', 7}, Case{false, 24, '$', 12}}) {
    // Both are copies, so the numbers compared below do not depend on what the library does with
    // its entries while it bakes more glyphs.
    const engine::GlyphInfo g = fonts.Glyph(c.bold, c.px, c.cp);
    const engine::GlyphInfo o = fonts.OutlineGlyph(c.bold, c.px, c.cp, c.radius);
    const std::string what = std::string(1, static_cast<char>(c.cp)) + " at " + std::to_string(c.px) + " px, radius " + std::to_string(c.radius);
    ASSERT_TRUE(o.present) << what;
    // The box grows by the radius on all four sides, while the advance stays that of the plain
    // glyph, so outlined text keeps the same pen positions.
    EXPECT_EQ(o.left, g.left - c.radius) << what;
    EXPECT_EQ(o.right, g.right + c.radius) << what;
    EXPECT_EQ(o.bottom, g.bottom - c.radius) << what;
    EXPECT_EQ(o.top, g.top + c.radius) << what;
    EXPECT_EQ(o.advance, g.advance) << what;
    // Rounds instead of truncating, because a fraction times the page size can land just below the
    // whole texel it stands for.
    const auto at = [](float u) { return static_cast<int>(std::lround(u * FontLibrary::kPageSize)); };
    const int gx = at(g.u0), gy = at(g.v0), ox = at(o.u0), oy = at(o.v0);
    // Asserted rather than expected: the loops below walk the box texel by texel and mean nothing
    // if its size on the page differs.
    ASSERT_EQ(at(o.u1) - ox, o.right - o.left) << what << ": one texel per pixel";
    ASSERT_EQ(at(o.v1) - oy, o.top - o.bottom) << what;
    // Every texel of the outline, and its one-texel border (it must stay empty for filtering),
    // against the eight copies of the glyph's own texels moved `radius` around it.
    float worst = 0.0f, inked = 0.0f;
    for (int y = -1; y <= o.top - o.bottom; ++y)
      for (int x = -1; x <= o.right - o.left; ++x) {
        // The share of background still showing through. Each copy multiplies it by one minus its
        // own coverage: two copies at 0.5 leave 0.25, so they blend to 0.75.
        float clear = 1.0f;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            // Maps an outline texel back into the glyph's box, which starts `radius` further in,
            // and then undoes the copy's shift. With radius 3, the copy at dx = -1 reads sx = x
            // and the one at dx = 1 reads sx = x - 6.
            const int sx = x - c.radius - dx * c.radius, sy = y - c.radius - dy * c.radius;
            // Other glyphs can share the page, so a source texel outside this glyph's box must be
            // skipped or their ink would be counted.
            if (sx < 0 || sy < 0 || sx >= g.right - g.left || sy >= g.top - g.bottom) continue;
            clear *= 1.0f - Texel(fonts, g.page, gx + sx, gy + sy);
          }
        // On the one-texel border no copy reaches inside the glyph's box, so `clear` stays 1 and
        // the baked texel must be 0.
        worst = std::max(worst, std::abs(Texel(fonts, o.page, ox + x, oy + y) - (1.0f - clear)));
        inked += 1.0f - clear;
      }
    // One step of the 8-bit texels is allowed for rounding.
    EXPECT_LE(worst, 1.0f / 255.0f) << what;
    // Without this, an empty glyph with an empty outline would match perfectly and pass.
    EXPECT_GT(inked, 1.0f) << what << ": the glyph has ink";
  }
  // Each radius is its own bake, and asking again bakes nothing.
  const size_t baked = fonts.BakedGlyphCount();
  EXPECT_EQ(fonts.OutlineGlyph(true, 40, 'O', 3).page, fonts.OutlineGlyph(true, 40, 'O', 3).page);
  EXPECT_EQ(fonts.BakedGlyphCount(), baked);
  EXPECT_EQ(fonts.OutlineGlyph(true, 40, 'O', 4).right, fonts.Glyph(true, 40, 'O').right + 4);
  // Radius 0 is raised to 1, hence the + 1 on the right edge.
  EXPECT_EQ(fonts.OutlineGlyph(true, 40, 'O', 0).right, fonts.Glyph(true, 40, 'O').right + 1) << "at least one pixel";
  EXPECT_EQ(fonts.OutlineGlyph(false, 24, ' ', 3).right, fonts.OutlineGlyph(false, 24, ' ', 3).left) << "a space has no outline";
}

// Uses a library of its own, since filling the pages and starting over would disturb the glyphs
// the other tests share.
TEST(FontLibrary, FullPagesStartOverOnTheNextFrame) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.LoadDirectory(testutil::FontsDir()));
  const uint32_t generation = fonts.Generation();
  // A font-size tween touches many sizes: the pages fill up, then start over.
  for (int px = 60; px <= 256 && fonts.PageCount() <= FontLibrary::kSoftPageLimit; ++px)
    for (char c = 'A'; c <= 'Z'; ++c) (void)fonts.Glyph(true, px, static_cast<uint32_t>(c));
  // Proves the loop really went past the limit. The limit is soft: within a frame the page count
  // may exceed it, and the pages are dropped only at the next BeginFrame.
  ASSERT_GT(fonts.PageCount(), FontLibrary::kSoftPageLimit);
  // This was the first glyph baked, so finding it now shows that nothing was dropped in mid-frame.
  // It is copied because its top is compared after the pages are gone.
  const engine::GlyphInfo kept = fonts.Glyph(true, 60, 'A');
  EXPECT_TRUE(kept.present) << "glyphs stay valid until the frame ends";
  fonts.BeginFrame();
  EXPECT_EQ(fonts.PageCount(), 0);
  // The generation rises when the pages start over, which is how a holder of old texture
  // coordinates can tell that they no longer apply.
  EXPECT_GT(fonts.Generation(), generation);
  EXPECT_EQ(fonts.Glyph(true, 60, 'A').top, kept.top) << "and are baked again as before";
}

// The texels of `g`'s box in its page.
std::vector<uint8_t> BoxTexels(FontLibrary& fonts, const engine::GlyphInfo& g) {
  // Collects the box row by row, with the right and bottom edges excluded. Position is not part of
  // the result, so a glyph baked again elsewhere on the pages still compares equal.
  std::vector<uint8_t> out;
  const int x0 = static_cast<int>(std::lround(g.u0 * FontLibrary::kPageSize)), x1 = static_cast<int>(std::lround(g.u1 * FontLibrary::kPageSize));
  const int y0 = static_cast<int>(std::lround(g.v0 * FontLibrary::kPageSize)), y1 = static_cast<int>(std::lround(g.v1 * FontLibrary::kPageSize));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.push_back(fonts.Page(g.page).pixels[static_cast<size_t>(y) * FontLibrary::kPageSize + static_cast<size_t>(x)]);
  return out;
}

TEST(FontLibrary, FullPagesMakeRoomWithGlyphsNotDrawnThisFrame) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.LoadDirectory(testutil::FontsDir()));
  const uint32_t generation = fonts.Generation();
  // Texts that come nearer and go away again, frame after frame (world text over walkers):
  // every size is baked again and again, far more than the pages hold, while one label is
  // drawn in every frame.
  const engine::GlyphInfo first = fonts.Glyph(false, 32, 'S');
  // Holds the bytes themselves, so later changes to the page cannot alter the reference.
  const std::vector<uint8_t> label = BoxTexels(fonts, first);
  int frames = 0;
  for (int round = 0; round < 3; ++round)
    for (int step = 0; step < 2 * 170; ++step) {
      // Each pass is one frame: glyphs last requested before this call may give up their place,
      // those requested after it may not.
      fonts.BeginFrame();
      ++frames;
      // A triangle wave: steps 0 to 169 climb from 30 to 199 px, then step 170 gives 199 again and
      // step 339 is back at 30.
      const int px = 30 + (step < 170 ? step : 2 * 170 - 1 - step);
      // Four glyphs and their four outlines are requested per frame, with a radius from 2 at 30 px
      // to 10 at 199 px.
      for (char c : {'$', '1', '2', '5'}) {
        (void)fonts.Glyph(true, px, static_cast<uint32_t>(c));
        (void)fonts.OutlineGlyph(true, px, static_cast<uint32_t>(c), 1 + px / 20);
      }
      // Requested after the eight others, so the label is checked once they have taken their room
      // in this frame.
      const engine::GlyphInfo& s = fonts.Glyph(false, 32, 'S');
      ASSERT_EQ(BoxTexels(fonts, s), label) << "frame " << frames << ": a glyph drawn in this frame keeps its bitmap";
      ASSERT_LE(fonts.PageCount(), FontLibrary::kSoftPageLimit) << "frame " << frames;
    }
  // Room was made glyph by glyph. Had the pages been cleared as a whole, as in the previous test,
  // the generation would have risen.
  EXPECT_EQ(fonts.Generation(), generation) << "the pages never started over";
  // A glyph whose place was given away is baked again as it was.
  const engine::GlyphInfo& again = fonts.Glyph(true, 31, 'Q');
  fonts.BeginFrame();
  const engine::GlyphInfo fresh = fonts.Glyph(true, 31, 'Q');
  EXPECT_EQ(fresh.top, again.top);
  EXPECT_EQ(fresh.left, again.left);
  EXPECT_EQ(BoxTexels(fonts, fresh), BoxTexels(fonts, again));
}

TEST(FontLibrary, MissingOrBrokenFontFilesAreReportedByPath) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pp_render_fonts";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load reads it. The bold file is left out on purpose, which gives one broken and one missing
  // font.
  std::ofstream(dir / "DejaVuSans.ttf") << "not a font at all";
  FontLibrary fonts;
  // Must exist before the load, so that the errors logged there are captured.
  engine::LogCapture cap;
  EXPECT_FALSE(fonts.LoadDirectory(dir));
  ASSERT_EQ(cap.Errors().size(), 2u);
  EXPECT_NE(cap.Errors()[0].find((dir / "DejaVuSans.ttf").string()), std::string::npos);
  EXPECT_NE(cap.Errors()[0].find("not a TrueType font"), std::string::npos);
  EXPECT_NE(cap.Errors()[1].find("DejaVuSans-Bold.ttf"), std::string::npos);
  EXPECT_NE(cap.Errors()[1].find("cannot open"), std::string::npos);
  EXPECT_FALSE(fonts.HasFont());
  // Without a font, layout gives no quads instead of failing.
  EXPECT_TRUE(engine::LayoutText(fonts, "text", 20.0f, false, glm::vec4(1.0f), {}).quads.empty());
  std::filesystem::remove_all(dir);
}

TEST(TextLayout, Utf8FromOutsideDecodesOrBecomesReplacementCharacters) {
  struct Case {
    std::string text;
    std::vector<uint32_t> want;
  };
  // Each byte of a rejected sequence becomes its own U+FFFD, and decoding resumes at the next
  // byte, so the 'a' after 0xFF survives. That literal is split in two because "\xFFa" would be
  // read as one hex escape.
  const Case cases[] = {
      {"A\xC3\xA9", {'A', 0xE9}},                 // é
      {"\xE2\x82\xAC", {0x20AC}},                 // €
      {"\xF0\x9F\x92\xB0", {0x1F4B0}},            // money bag
      {"\xC3", {0xFFFD}},                         // truncated
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong '/'
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
      {"\xFF" "a", {0xFFFD, 'a'}},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::DecodeUtf8(c.text), c.want) << c.text;
}

TEST(TextLayout, AlignmentPlacesTheBlockInsideTheRectangle) {
  // x, y, width and height with y pointing up, so the top edge is at 200 + 150 = 350 and the
  // horizontal centre at 250.
  const engine::UiRect rect{100.0f, 200.0f, 300.0f, 150.0f};
  struct Case {
    TextAlignment alignment;
    int col;  // 0 left, 1 centre, 2 right
    int row;  // 0 top, 1 middle, 2 bottom
  };
  const Case cases[] = {{TextAlignment::TopLeft, 0, 0}, {TextAlignment::Center, 1, 1}, {TextAlignment::BottomRight, 2, 2},
                        {TextAlignment::Left, 0, 1},    {TextAlignment::Top, 1, 0}};
  for (const Case& c : cases) {
    const TextLayout l = engine::LayoutText(Fonts(), "Hamburg", 40.0f, false, glm::vec4(1.0f), {rect, c.alignment, true});
    const Box b = Bounds(l);
    const float cx = (b.minX + b.maxX) * 0.5f;
    const std::string what = "alignment " + std::to_string(static_cast<int>(c.alignment));
    // The columns are checked on the glyph boxes, whose side bearings need a few pixels of
    // tolerance. The rows are checked on the layout's own block, because the line's height does
    // not depend on which letters it holds.
    if (c.col == 0) {
      EXPECT_NEAR(b.minX, rect.x, 5.0f) << what;
    }
    if (c.col == 1) {
      EXPECT_NEAR(cx, rect.x + rect.width * 0.5f, 3.0f) << what;
    }
    if (c.col == 2) {
      EXPECT_NEAR(b.maxX, rect.x + rect.width, 5.0f) << what;
    }
    if (c.row == 0) {
      EXPECT_NEAR(l.origin.y + l.size.y, rect.y + rect.height, 1.0f) << what;
    }
    if (c.row == 1) {
      EXPECT_NEAR(l.origin.y + l.size.y * 0.5f, rect.y + rect.height * 0.5f, 1.0f) << what;
    }
    if (c.row == 2) {
      EXPECT_NEAR(l.origin.y, rect.y, 1.0f) << what;
    }
    for (const engine::GlyphQuad& q : l.quads) {
      // Glyphs are baked at one texel per pixel, so a fractional position would blend neighbouring
      // texels and blur them.
      EXPECT_EQ(q.min.x, std::round(q.min.x)) << "glyphs sit on whole pixels";
      EXPECT_EQ(q.min.y, std::round(q.min.y));
    }
  }
}

TEST(TextLayout, LongTextWrapsAtSpacesAndInsideOverlongWords) {
  const engine::UiRect rect{0.0f, 0.0f, 200.0f, 100.0f};
  const TextLayout words = engine::LayoutText(Fonts(), "Tap to jump from carrier to carrier", 30.0f, false, glm::vec4(1.0f),
                                              {rect, TextAlignment::TopLeft, true});
  EXPECT_GE(words.lines, 3);
  // The rectangle starts at x = 0, so the right edge can be compared with its width directly.
  EXPECT_LE(Bounds(words).maxX, rect.width + 1.0f);
  const TextLayout word = engine::LayoutText(Fonts(), "Supercalifragilisticexpialidocious", 30.0f, false, glm::vec4(1.0f),
                                             {rect, TextAlignment::TopLeft, true});
  // The word has no space to break at, so it must be split between letters.
  EXPECT_GE(word.lines, 2);
  EXPECT_LE(Bounds(word).maxX, rect.width + 1.0f);
  const TextLayout noWrap = engine::LayoutText(Fonts(), "Tap to jump from carrier to carrier", 30.0f, false, glm::vec4(1.0f),
                                               {rect, TextAlignment::TopLeft, false});
  EXPECT_EQ(noWrap.lines, 1);
  const TextLayout breaks = engine::LayoutText(Fonts(), "a\n\nb\n", 30.0f, false, glm::vec4(1.0f), {rect, TextAlignment::TopLeft, true});
  // Counts "a", the empty line, "b" and the empty line after the last break. Line breaks produce
  // no quads, so only the two letters remain.
  EXPECT_EQ(breaks.lines, 4);
  EXPECT_EQ(breaks.quads.size(), 2u);
}

TEST(TextLayout, MixedSizesShareOneBaselineAndTheTallestSetsTheLine) {
  const std::vector<engine::UiTextRun> runs = {{"x", glm::vec4(1.0f), 20.0f, false, false},
                                               {"X", glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), 60.0f, true, false}};
  const TextLayout l = engine::LayoutText(Fonts(), runs, {{0.0f, 0.0f, 400.0f, 200.0f}, TextAlignment::Center, true});
  ASSERT_EQ(l.quads.size(), 2u);
  EXPECT_EQ(l.quads[0].baseline, l.quads[1].baseline);
  // A single line counts no gap to a next one, so the block is the line height of the larger bold
  // run less its lineGap.
  EXPECT_NEAR(l.size.y, Fonts().Metrics(true, 60).LineHeight() - Fonts().Metrics(true, 60).lineGap, 1.0f);
  EXPECT_EQ(l.quads[1].color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

bool Bright(glm::ivec3 c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST(TextRender, TextIsDrawnCrispWhereItIsAnchored) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;  // no camera: a plain background
  // Rendered before the overlay is added, so any later difference from this image comes from the
  // text.
  const rendertest::Image plain = rendertest::RenderWorld(*gpu, world);
  struct Case {
    float px;
    glm::vec2 pos;
    TextAlignment alignment;
  };
  const Case cases[] = {{14.0f, {40.0f, 900.0f}, TextAlignment::BottomLeft},
                        {32.0f, {270.0f, 600.0f}, TextAlignment::Center},
                        {64.0f, {520.0f, 150.0f}, TextAlignment::BottomRight}};
  // The callback holds `cases` by reference and must not run after this test returns.
  gpu->renderer.overlays.push_back([&](engine::Canvas2D& c) {
    for (const Case& k : cases) c.DrawText("Coins 1250", k.pos, k.px, glm::vec4(1.0f), k.alignment, true);
  });
  const rendertest::Image img = rendertest::RenderWorld(*gpu, world);
  // Cleared straight after the render, so that no later one on this renderer calls the lambda.
  gpu->renderer.overlays.clear();
  rendertest::SaveForReview(img, "text_sizes");
  int inside = 0;
  for (const Case& k : cases) {
    const glm::vec2 size = gpu->renderer.Canvas().MeasureText("Coins 1250", k.px, true);
    // `pos` names the corner or centre given by the alignment, and this turns it into the lower
    // left corner. BottomLeft needs no shift, and BottomRight moves only x because its y is
    // already the bottom edge.
    glm::vec2 lo = k.pos;
    if (k.alignment == TextAlignment::Center) lo -= size * 0.5f;
    if (k.alignment == TextAlignment::BottomRight) lo.x -= size.x;
    // Two extra pixels on each side absorb the truncation to int and the snapping of glyphs to
    // whole pixels.
    const int x0 = static_cast<int>(lo.x) - 2, y0 = static_cast<int>(lo.y) - 2;
    const int x1 = static_cast<int>(lo.x + size.x) + 2, y1 = static_cast<int>(lo.y + size.y) + 2;
    const int bright = img.CountWhere(x0, y0, x1, y1, Bright);
    // Heavy strokes: a good share of the block is fully lit, not a blur.
    EXPECT_GT(bright, static_cast<int>(size.x * size.y * 0.08f)) << k.px << " px";
    inside += img.CountDifferent(plain, x0, y0, x1, y1);
  }
  // The sum equals the whole image's count only while the blocks do not overlap, since a shared
  // pixel would be counted twice. Keep the positions apart when adding cases.
  EXPECT_EQ(img.CountDifferent(plain, 0, 0, img.width, img.height), inside) << "nothing drawn outside the text blocks";
}

}  // namespace
