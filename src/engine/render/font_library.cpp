#include "engine/render/font_library.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace engine {

struct FontLibrary::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;  // font units
  bool bold = false;
};

namespace {

constexpr int kPadding = 1;  // empty pixels around each glyph so filtering never bleeds

// Codepoints take 21 bits, sizes 9, outline radii 8 (0: the glyph itself).
uint64_t GlyphKey(bool bold, int pixelSize, uint32_t codepoint, int outline = 0) {
  return (static_cast<uint64_t>(outline) << 41) | (static_cast<uint64_t>(bold) << 40) | (static_cast<uint64_t>(pixelSize) << 24) |
         codepoint;
}

// Writes into `out` (w + 2r by h + 2r, row stride `stride`) the coverage that the eight copies
// of the w by h bitmap `glyph`, moved r pixels along the axes and diagonals, leave when blended
// one over the other: 1 - the product of (1 - each copy's coverage).
void Dilate(const std::vector<uint8_t>& glyph, int w, int h, int r, uint8_t* out, int stride) {
  const int ow = w + 2 * r, oh = h + 2 * r;
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      float clear = 1.0f;  // what the copies leave of what lies under them
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const int sx = x - r - dx * r, sy = y - r - dy * r;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          clear *= 1.0f - static_cast<float>(glyph[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)]) / 255.0f;
        }
      out[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(std::lround((1.0f - clear) * 255.0f));
    }
}

}  // namespace

FontLibrary::FontLibrary() = default;
FontLibrary::~FontLibrary() = default;

bool FontLibrary::LoadDirectory(const std::filesystem::path& dir) {
  const bool regular = LoadFace(dir / "DejaVuSans.ttf", false);
  const bool bold = LoadFace(dir / "DejaVuSans-Bold.ttf", true);
  return regular && bold;
}

bool FontLibrary::LoadFace(const std::filesystem::path& file, bool bold) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Errorf("font {}: cannot open the file", file.string());
    return false;
  }
  auto face = std::make_unique<Face>();
  face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    Log::Errorf("font {}: not a TrueType font", file.string());
    return false;
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  face->bold = bold;
  (bold ? m_Bold : m_Regular) = std::move(face);
  Reset();
  return true;
}

bool FontLibrary::HasFont() const { return m_Regular != nullptr || m_Bold != nullptr; }

FontLibrary::Face* FontLibrary::FaceFor(bool bold) const {
  if (bold && m_Bold) return m_Bold.get();
  return m_Regular ? m_Regular.get() : m_Bold.get();
}

int FontLibrary::PixelSizeFor(float pixels) {
  if (!std::isfinite(pixels)) return 1;
  return std::clamp(static_cast<int>(std::lround(pixels)), 1, kMaxPixelSize);
}

FontMetrics FontLibrary::Metrics(bool bold, int pixelSize) {
  const Face* face = FaceFor(bold);
  if (!face) return {};
  const float scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(pixelSize));
  return {static_cast<float>(face->ascent) * scale, static_cast<float>(face->descent) * scale,
          static_cast<float>(face->lineGap) * scale};
}

const GlyphInfo& FontLibrary::Glyph(bool bold, int pixelSize, uint32_t codepoint) {
  Face* face = FaceFor(bold);
  if (!face) return m_Empty;
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  const uint64_t key = GlyphKey(face->bold, pixelSize, codepoint);
  if (auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return Used(it->second);
  int shelf = -1;
  const GlyphInfo g = Bake(*face, pixelSize, codepoint, 0, shelf);
  return Used(m_Glyphs.emplace(key, Entry{g, shelf}).first->second);
}

const GlyphInfo& FontLibrary::OutlineGlyph(bool bold, int pixelSize, uint32_t codepoint, int radius) {
  Face* face = FaceFor(bold);
  if (!face) return m_Empty;
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  radius = std::clamp(radius, 1, kMaxOutline);
  const uint64_t key = GlyphKey(face->bold, pixelSize, codepoint, radius);
  if (auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return Used(it->second);
  int shelf = -1;
  const GlyphInfo g = Bake(*face, pixelSize, codepoint, radius, shelf);
  return Used(m_Glyphs.emplace(key, Entry{g, shelf}).first->second);
}

const GlyphInfo& FontLibrary::Used(const Entry& e) {
  if (e.shelf >= 0) m_Shelves[static_cast<size_t>(e.shelf)].used = m_Frame;
  return e.glyph;
}

float FontLibrary::Kerning(bool bold, int pixelSize, uint32_t left, uint32_t right) {
  const Face* face = FaceFor(bold);
  if (!face || left < 33 || right < 33) return 0.0f;
  const float scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(pixelSize));
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&face->info, static_cast<int>(left), static_cast<int>(right))) * scale;
}

GlyphInfo FontLibrary::Bake(Face& face, int pixelSize, uint32_t codepoint, int outline, int& shelf) {
  GlyphInfo g;
  int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(codepoint));
  g.present = index != 0;
  if (!g.present) index = stbtt_FindGlyphIndex(&face.info, '?');
  const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(pixelSize));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face.info, index, &advance, &bearing);
  g.advance = static_cast<float>(advance) * scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&face.info, index, scale, scale, &x0, &y0, &x1, &y1);
  const int gw = x1 - x0;
  const int gh = y1 - y0;
  if (gw <= 0 || gh <= 0) return g;  // a space: advance only
  const int w = gw + 2 * outline;
  const int h = gh + 2 * outline;
  int page = 0, x = 0, y = 0;
  if (!Allocate(w + 2 * kPadding, h + 2 * kPadding, page, x, y, shelf)) return g;
  AtlasPage& p = m_Pages[static_cast<size_t>(page)];
  const int px = x + kPadding;
  const int py = y + kPadding;
  uint8_t* dst = &p.pixels[static_cast<size_t>(py) * kPageSize + static_cast<size_t>(px)];
  if (outline == 0) {
    stbtt_MakeGlyphBitmap(&face.info, dst, gw, gh, kPageSize, scale, scale, index);
  } else {
    std::vector<uint8_t> glyph(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
    stbtt_MakeGlyphBitmap(&face.info, glyph.data(), gw, gh, gw, scale, scale, index);
    Dilate(glyph, gw, gh, outline, dst, kPageSize);
  }
  p.dirtyBegin = p.dirtyEnd > p.dirtyBegin ? std::min(p.dirtyBegin, py) : py;
  p.dirtyEnd = std::max(p.dirtyEnd, py + h);
  const float inv = 1.0f / static_cast<float>(kPageSize);
  g.page = page;
  g.u0 = static_cast<float>(px) * inv;
  g.v0 = static_cast<float>(py) * inv;
  g.u1 = static_cast<float>(px + w) * inv;
  g.v1 = static_cast<float>(py + h) * inv;
  g.left = x0 - outline;
  g.right = x1 + outline;
  g.top = -y0 + outline;
  g.bottom = -y1 - outline;
  return g;
}

bool FontLibrary::Allocate(int w, int h, int& page, int& x, int& y, int& shelf) {
  if (w > kPageSize || h > kPageSize) return false;
  // A shelf of a fitting height with room left, else a new shelf, else a stale shelf emptied,
  // else a new page.
  for (size_t i = 0; i < m_Shelves.size(); ++i) {
    Shelf& s = m_Shelves[i];
    if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= kPageSize) {
      page = s.page;
      x = s.x;
      y = s.y;
      s.x += w;
      shelf = static_cast<int>(i);
      return true;
    }
  }
  for (size_t i = 0; i < m_Pages.size(); ++i)
    if (m_PageBottom[i] + h <= kPageSize) {
      const Shelf made{static_cast<int>(i), m_PageBottom[i], h, w, m_Frame};
      m_PageBottom[i] += h;
      // The slot of a shelf whose page was emptied, else a new one.
      const auto dead = std::find_if(m_Shelves.begin(), m_Shelves.end(), [](const Shelf& s) { return s.height == 0; });
      shelf = static_cast<int>(dead - m_Shelves.begin());
      if (dead == m_Shelves.end()) m_Shelves.push_back(made);
      else *dead = made;
      page = made.page;
      x = 0;
      y = made.y;
      return true;
    }
  if (static_cast<int>(m_Pages.size()) >= kSoftPageLimit) {
    if (const int emptied = EmptyStaleShelf(h); emptied >= 0) {
      Shelf& s = m_Shelves[static_cast<size_t>(emptied)];
      page = s.page;
      x = 0;
      y = s.y;
      s.x = w;
      shelf = emptied;
      return true;
    }
    if (EmptyStalePage()) return Allocate(w, h, page, x, y, shelf);
  }
  if (m_Pages.size() >= 4 * kSoftPageLimit) return false;  // pathological: drop the glyph
  m_Pages.push_back({std::vector<uint8_t>(static_cast<size_t>(kPageSize) * kPageSize, 0), 0, 0});
  m_PageBottom.push_back(0);
  return Allocate(w, h, page, x, y, shelf);
}

// Empties a shelf that gave out no glyph in this frame and that a glyph `h` rows high fits in:
// the least recently used of those Allocate would fit it in, else the lowest taller one.
// Nothing drawn in this frame reads its rows, and what earlier frames drew from them has been
// drawn. Its glyphs are forgotten (baked again on demand: the same bitmaps elsewhere). An
// emptied shelf keeps its height.
int FontLibrary::EmptyStaleShelf(int h) {
  const size_t none = m_Shelves.size();
  size_t fitting = none, taller = none;
  for (size_t i = 0; i < m_Shelves.size(); ++i) {
    const Shelf& s = m_Shelves[i];
    if (s.used == m_Frame || h > s.height) continue;
    if (h * 4 >= s.height * 3) {
      if (fitting == none || s.used < m_Shelves[fitting].used) fitting = i;
    } else if (taller == none || s.height < m_Shelves[taller].height ||
               (s.height == m_Shelves[taller].height && s.used < m_Shelves[taller].used)) {
      taller = i;
    }
  }
  const size_t victim = fitting != none ? fitting : taller;
  if (victim == none) return -1;
  const int index = static_cast<int>(victim);
  std::erase_if(m_Glyphs, [index](const auto& entry) { return entry.second.shelf == index; });
  Shelf& s = m_Shelves[victim];
  AtlasPage& p = m_Pages[static_cast<size_t>(s.page)];
  std::fill(p.pixels.begin() + static_cast<std::ptrdiff_t>(s.y) * kPageSize, p.pixels.begin() + static_cast<std::ptrdiff_t>(s.y + s.height) * kPageSize,
            uint8_t{0});
  p.dirtyBegin = p.dirtyEnd > p.dirtyBegin ? std::min(p.dirtyBegin, s.y) : s.y;
  p.dirtyEnd = std::max(p.dirtyEnd, s.y + s.height);
  s.x = 0;
  return index;
}

// Empties the page drawn from least recently, if none of its shelves gave out a glyph in this
// frame, for shelves cut anew (when no shelf is tall enough for a growing text).
bool FontLibrary::EmptyStalePage() {
  std::vector<uint64_t> last(m_Pages.size(), 0);
  for (const Shelf& s : m_Shelves)
    if (s.height > 0) last[static_cast<size_t>(s.page)] = std::max(last[static_cast<size_t>(s.page)], s.used);
  size_t victim = m_Pages.size();
  for (size_t i = 0; i < m_Pages.size(); ++i)
    if (last[i] != m_Frame && (victim == m_Pages.size() || last[i] < last[victim])) victim = i;
  if (victim == m_Pages.size()) return false;
  const int page = static_cast<int>(victim);
  std::erase_if(m_Glyphs, [&](const auto& entry) { return entry.second.shelf >= 0 && m_Shelves[static_cast<size_t>(entry.second.shelf)].page == page; });
  for (Shelf& s : m_Shelves)
    if (s.page == page) s = {page, 0, 0, 0, 0};  // dead: nothing fits, its slot is reused
  m_PageBottom[victim] = 0;
  AtlasPage& p = m_Pages[victim];
  std::fill(p.pixels.begin(), p.pixels.end(), uint8_t{0});
  p.dirtyBegin = 0;
  p.dirtyEnd = kPageSize;
  return true;
}

void FontLibrary::BeginFrame() {
  ++m_Frame;
  if (static_cast<int>(m_Pages.size()) > kSoftPageLimit) Reset();
}

void FontLibrary::Reset() {
  m_Glyphs.clear();
  m_Shelves.clear();
  m_Pages.clear();
  m_PageBottom.clear();
  ++m_Generation;
}

}  // namespace engine
