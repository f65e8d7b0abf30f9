/*
 * Lays test frames out on one picture as a grid of scaled thumbnails with numbered captions.
 * ContactSheet sizes the sheet from the first frame's shape and the frame count, fills it with
 * dark grey, then for each frame has Blit average the pixels into its cell and Caption draw its
 * number and name below. Blit does no bounds checks and relies on that sizing, while Caption skips
 * pixels that fall outside the sheet.
 */
#include "contact_sheet.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace rendertest {
namespace {

constexpr int kGap = 12;      // pixels between thumbnails
constexpr int kCaption = 40;  // pixels of caption band under each thumbnail

// Box-filtered downscale of `src` into a w x h block of `dst` at (x0, y0) (rows from the top).
void Blit(const Image& src, Image& dst, int x0, int y0, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Going from 10 source columns to 4, column 1 averages source columns 2 to 4. When
      // enlarging, a range can come out empty, so the max gives it one pixel, which also keeps n
      // above 0.
      const int sx0 = x * src.width / w, sx1 = std::max(sx0 + 1, (x + 1) * src.width / w);
      const int sy0 = y * src.height / h, sy1 = std::max(sy0 + 1, (y + 1) * src.height / h);
      int sum[3] = {0, 0, 0}, n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
          const size_t i = (static_cast<size_t>(sy) * static_cast<size_t>(src.width) + static_cast<size_t>(sx)) * 3;
          for (int c = 0; c < 3; ++c) sum[c] += src.rgb[i + static_cast<size_t>(c)];
          ++n;
        }
      const size_t o = (static_cast<size_t>(y0 + y) * static_cast<size_t>(dst.width) + static_cast<size_t>(x0 + x)) * 3;
      for (int c = 0; c < 3; ++c) dst.rgb[o + static_cast<size_t>(c)] = static_cast<uint8_t>(sum[c] / n);
    }
}

// Writes `text` in white with its baseline at (x, baseline) (rows from the top).
void Caption(const stbtt_fontinfo& font, float pixels, const std::string& text, Image& dst, int x, int baseline) {
  const float scale = stbtt_ScaleForPixelHeight(&font, pixels);
  float pen = static_cast<float>(x);
  for (const char ch : text) {
    int w = 0, h = 0, ox = 0, oy = 0, advance = 0, bearing = 0;
    // A glyph with no ink, such as a space, has zero size, so the loops do nothing and only the
    // advance below moves the pen.
    unsigned char* bitmap = stbtt_GetCodepointBitmap(&font, scale, scale, ch, &w, &h, &ox, &oy);
    for (int by = 0; by < h; ++by)
      for (int bx = 0; bx < w; ++bx) {
        const int px = static_cast<int>(pen) + ox + bx, py = baseline + oy + by;
        if (px < 0 || py < 0 || px >= dst.width || py >= dst.height) continue;
        const int a = bitmap[by * w + bx];
        const size_t o = (static_cast<size_t>(py) * static_cast<size_t>(dst.width) + static_cast<size_t>(px)) * 3;
        // Blends towards white by the coverage a: 128 over the grey 40 gives (40 * 127 + 255 *
        // 128) / 255 = 147.
        for (int c = 0; c < 3; ++c) dst.rgb[o + static_cast<size_t>(c)] = static_cast<uint8_t>((dst.rgb[o + static_cast<size_t>(c)] * (255 - a) + 255 * a) / 255);
      }
    stbtt_FreeBitmap(bitmap, nullptr);
    stbtt_GetCodepointHMetrics(&font, ch, &advance, &bearing);
    pen += static_cast<float>(advance) * scale;
  }
}

}  // namespace

Image ContactSheet(const std::vector<SheetFrame>& frames, int thumbHeight, int columns, const std::string& fontFile) {
  Image sheet;
  if (frames.empty() || columns < 1 || thumbHeight < 8) return sheet;
  const Image& first = frames.front().image;
  // Every cell takes the first frame's proportions, so a frame of another shape is stretched to
  // fit.
  const int thumbWidth = std::max(1, first.width * thumbHeight / std::max(1, first.height));
  // Rounds up: 7 frames in 3 columns need 3 rows.
  const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
  const int cols = std::min(columns, static_cast<int>(frames.size()));
  sheet.width = kGap + cols * (thumbWidth + kGap);
  sheet.height = kGap + rows * (thumbHeight + kCaption + kGap);
  sheet.rgb.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height) * 3, 40);

  std::ifstream in(fontFile, std::ios::binary);
  // stb_truetype keeps a pointer into this buffer, so it has to outlive font.
  const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo font{};
  // An unreadable file leaves ttf empty, and the sheet is then made without captions.
  const bool haveFont = !ttf.empty() && stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0));

  for (size_t i = 0; i < frames.size(); ++i) {
    const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    const int x = kGap + col * (thumbWidth + kGap), y = kGap + row * (thumbHeight + kCaption + kGap);
    if (!frames[i].image.rgb.empty()) Blit(frames[i].image, sheet, x, y, thumbWidth, thumbHeight);
    if (haveFont) Caption(font, 28.0f, std::to_string(i + 1) + " " + frames[i].name, sheet, x + 4, y + thumbHeight + 30);
  }
  return sheet;
}

}  // namespace rendertest
