#pragma once
// Fonts for every text the game draws: TrueType faces (regular and bold) rasterised with
// stb_truetype at the exact integer pixel size asked for, so text is crisp at every size. Glyphs
// are baked on first use into shared single-channel atlas pages (CPU bitmaps; the GL side uploads
// what changed). No GL here, so layout and baking are testable without a display.
//
// Pixel size = the em size in pixels (as a font size). Sizes are clamped to 1..kMaxPixelSize.
// A glyph handed out in a frame keeps its place until the frame ends (BeginFrame). The pages
// are cut into shelves (rows of glyphs of about one height); when they are full, a shelf none of
// whose glyphs was handed out in this frame is emptied for the new ones (its glyphs are baked
// again if asked for later). When no shelf is free, extra pages
// are added and BeginFrame() starts over with empty pages on the next frame.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

struct GlyphInfo {
  bool present = false;  // false: the face has no such glyph (drawn as '?')
  int page = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates (v0 = the bitmap's top row)
  // Bitmap box relative to the pen on the baseline, pixels, y up: left, bottom, right, top.
  int left = 0, bottom = 0, right = 0, top = 0;
  float advance = 0;  // pixels
};

struct FontMetrics {
  float ascent = 0;   // pixels above the baseline
  float descent = 0;  // pixels below it (negative)
  float lineGap = 0;
  [[nodiscard]] float LineHeight() const { return ascent - descent + lineGap; }
};

struct AtlasPage {
  std::vector<uint8_t> pixels;  // kPageSize * kPageSize coverage values, row 0 at v = 0
  // Rows changed since the GL side last uploaded them: [dirtyBegin, dirtyEnd).
  int dirtyBegin = 0;
  int dirtyEnd = 0;
};

class FontLibrary {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPixelSize = 256;
  static constexpr int kSoftPageLimit = 4;  // pages kept; more: start over at the next frame
  static constexpr int kMaxOutline = 128;   // pixels

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Loads DejaVuSans.ttf and DejaVuSans-Bold.ttf from `dir`. A missing or broken file is logged
  // with its path; without a regular face no text is drawn (bold falls back to regular).
  bool LoadDirectory(const std::filesystem::path& dir);
  bool LoadFace(const std::filesystem::path& file, bool bold);
  [[nodiscard]] bool HasFont() const;

  [[nodiscard]] static int PixelSizeFor(float pixels);
  [[nodiscard]] FontMetrics Metrics(bool bold, int pixelSize);
  // Bakes the glyph on first use. Codepoints the face lacks give the '?' glyph (present false).
  const GlyphInfo& Glyph(bool bold, int pixelSize, uint32_t codepoint);
  // The glyph's hard outline `radius` pixels thick (clamped to 1..kMaxOutline), baked on first
  // use: the coverage of its eight copies moved `radius` pixels along the axes and diagonals,
  // as blending those copies one over the other in one colour would leave it
  // (1 - the product of the copies' 1 - coverage). Its box is the glyph's grown by `radius` on
  // every side; the advance is the glyph's. One draw of it stands for the eight.
  const GlyphInfo& OutlineGlyph(bool bold, int pixelSize, uint32_t codepoint, int radius);
  [[nodiscard]] float Kerning(bool bold, int pixelSize, uint32_t left, uint32_t right);

  // Call once per frame before any text is laid out.
  void BeginFrame();
  [[nodiscard]] int PageCount() const { return static_cast<int>(m_Pages.size()); }
  [[nodiscard]] AtlasPage& Page(int i) { return m_Pages[static_cast<size_t>(i)]; }
  // Rises every time the pages start over (the GL side then re-uploads them whole).
  [[nodiscard]] uint32_t Generation() const { return m_Generation; }
  [[nodiscard]] size_t BakedGlyphCount() const { return m_Glyphs.size(); }

 private:
  struct Face;
  struct Shelf {
    int page, y, height, x;
    uint64_t used;  // the frame (m_Frame) a glyph on it was last handed out in
  };
  struct Entry {
    GlyphInfo glyph;
    int shelf;  // -1: no bitmap
  };
  [[nodiscard]] Face* FaceFor(bool bold) const;
  GlyphInfo Bake(Face& face, int pixelSize, uint32_t codepoint, int outline, int& shelf);
  bool Allocate(int w, int h, int& page, int& x, int& y, int& shelf);
  int EmptyStaleShelf(int h);
  bool EmptyStalePage();
  const GlyphInfo& Used(const Entry& e);
  void Reset();

  std::unique_ptr<Face> m_Regular;
  std::unique_ptr<Face> m_Bold;
  std::vector<AtlasPage> m_Pages;
  std::vector<Shelf> m_Shelves;
  std::vector<int> m_PageBottom;  // first free row per page
  std::unordered_map<uint64_t, Entry> m_Glyphs;
  uint64_t m_Frame = 1;
  GlyphInfo m_Empty;
  uint32_t m_Generation = 1;
};

}  // namespace engine
