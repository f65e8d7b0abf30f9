/*
 * Turns styled runs into positioned glyph quads in three steps. The Layouter constructor flattens
 * the runs into one list of code points, each tagged with its run; BreakLines cuts that list into
 * index ranges; Place then stacks the ranges in the rectangle and emits the quads. Measuring and
 * drawing apply the same advance and kerning rules, so a line's measured width matches where its
 * glyphs land.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;
constexpr float kItalicShear = 0.2f;

// The run number indexes both m_Runs and m_Styles, which therefore stay in the same order, with
// one style even for an empty run.
struct Char {
  uint32_t cp;
  uint16_t run;
};

struct RunStyle {
  int pixelSize;
  bool bold;
  FontMetrics metrics;
};

struct Line {
  size_t begin, end;  // chars [begin, end)
  float width = 0.0f;
  FontMetrics metrics;
};

class Layouter {
 public:
  // Keeps references to the fonts and runs, so both must outlive the Layouter.
  Layouter(FontLibrary& fonts, const std::vector<UiTextRun>& runs) : m_Fonts(fonts), m_Runs(runs) {
    for (size_t r = 0; r < runs.size(); ++r) {
      const int px = FontLibrary::PixelSizeFor(runs[r].pixelSize);
      m_Styles.push_back({px, runs[r].bold, fonts.Metrics(runs[r].bold, px)});
      for (uint32_t cp : DecodeUtf8(runs[r].text)) m_Chars.push_back({cp, static_cast<uint16_t>(r)});
    }
  }

  // Advance of char i, with the kerning against the char before it on the same line.
  float Advance(size_t i, size_t lineBegin) {
    const Char& c = m_Chars[i];
    const RunStyle& s = m_Styles[c.run];
    float a = m_Fonts.Glyph(s.bold, s.pixelSize, c.cp).advance;
    // Kerning applies only within a run, since neighbouring runs may differ in size or weight.
    if (i > lineBegin && m_Chars[i - 1].run == c.run) a += m_Fonts.Kerning(s.bold, s.pixelSize, m_Chars[i - 1].cp, c.cp);
    return a;
  }

  // Greedy wrap: characters are added until one overflows, then the line is cut at its last space.
  // A maxWidth of 0 leaves only the '\n' breaks.
  void BreakLines(float maxWidth) {
    size_t begin = 0;
    size_t lastSpace = SIZE_MAX;
    float width = 0.0f;
    for (size_t i = 0; i < m_Chars.size(); ++i) {
      const uint32_t cp = m_Chars[i].cp;
      if (cp == '\n') {
        AddLine(begin, i);
        begin = i + 1;
        width = 0.0f;
        lastSpace = SIZE_MAX;
        continue;
      }
      const float adv = Advance(i, begin);
      // A space never causes a break, and i > begin guarantees each wrapped line at least one
      // character, so the loop cannot stall. Half a pixel of slack absorbs rounding: at maxWidth
      // 100, a width of 96 plus 4.4 stays, plus 5 wraps.
      if (maxWidth > 0.0f && cp != ' ' && i > begin && width + adv > maxWidth + 0.5f) {
        if (lastSpace != SIZE_MAX && lastSpace >= begin) {
          AddLine(begin, lastSpace);
          begin = lastSpace + 1;
        } else {
          AddLine(begin, i);  // one word wider than the rectangle: break inside it
          begin = i;
        }
        lastSpace = SIZE_MAX;
        width = 0.0f;
        // The characters carried over to the new line are measured again, because the first one no
        // longer has kerning against a predecessor.
        for (size_t k = begin; k < i; ++k) width += Advance(k, begin);
      }
      if (cp == ' ') lastSpace = i;
      // Asked again instead of reusing adv: a break may have made this character the first of its
      // line.
      width += Advance(i, begin);
    }
    // Runs even when nothing is left, so empty text counts as one line and a final '\n' adds an
    // empty one.
    AddLine(begin, m_Chars.size());
  }

  TextLayout Place(const TextLayoutOptions& o) {
    TextLayout out;
    out.lines = static_cast<int>(m_Lines.size());
    float height = 0.0f;
    for (size_t i = 0; i < m_Lines.size(); ++i) {
      const FontMetrics& m = m_Lines[i].metrics;
      // The gap counts only between lines: two lines with ascent 10, descent -3 and gap 2 are 15 +
      // 13 = 28 high.
      height += m.ascent - m.descent + (i + 1 < m_Lines.size() ? m.lineGap : 0.0f);
      out.size.x = std::max(out.size.x, m_Lines[i].width);
    }
    out.size.y = height;
    const UiRect r = o.rect.Normalized();
    // The alignment value is read as a 3 x 3 grid, top row first and left column first: 5 gives
    // row 1, column 2, the middle right.
    const int row = static_cast<int>(o.alignment) / 3;
    const int col = static_cast<int>(o.alignment) % 3;
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f + height * 0.5f : r.y + height;
    out.origin = {r.x + r.width, top - height};
    for (const Line& line : m_Lines) {
      // Only the baseline is rounded; top keeps its fraction, so rounding errors do not add up
      // over many lines.
      const float baseline = std::round(top - line.metrics.ascent);
      top -= line.metrics.LineHeight();
      const float x = std::round(col == 0 ? r.x : col == 1 ? r.x + (r.width - line.width) * 0.5f : r.x + r.width - line.width);
      out.origin.x = std::min(out.origin.x, x);
      EmitLine(line, x, baseline, out);
    }
    if (m_Lines.empty()) out.origin.x = r.x;
    return out;
  }

 private:
  void AddLine(size_t begin, size_t end) {
    Line line{begin, end, 0.0f, {}};
    // Trailing spaces neither count for alignment nor for wrapping.
    size_t last = end;
    while (last > begin && m_Chars[last - 1].cp == ' ') --last;
    for (size_t i = begin; i < last; ++i) line.width += Advance(i, begin);
    bool any = false;
    for (size_t i = begin; i < end; ++i) {
      const FontMetrics& m = m_Styles[m_Chars[i].run].metrics;
      // Mixed sizes share one baseline, so the line takes the highest ascent and the lowest (most
      // negative) descent among its characters.
      line.metrics.ascent = any ? std::max(line.metrics.ascent, m.ascent) : m.ascent;
      line.metrics.descent = any ? std::min(line.metrics.descent, m.descent) : m.descent;
      line.metrics.lineGap = any ? std::max(line.metrics.lineGap, m.lineGap) : m.lineGap;
      any = true;
    }
    // For a blank line, begin is the index of its own '\n'. After a final '\n', as in "a\n" with
    // begin 2, the last character (index 1) is used instead.
    if (!any && !m_Styles.empty()) {
      // An empty line takes the style of the text around it.
      const size_t near = begin < m_Chars.size() ? begin : (begin > 0 ? begin - 1 : 0);
      line.metrics = m_Chars.empty() ? m_Styles.front().metrics : m_Styles[m_Chars[std::min(near, m_Chars.size() - 1)].run].metrics;
    }
    m_Lines.push_back(line);
  }

  void EmitLine(const Line& line, float x, float baseline, TextLayout& out) {
    float pen = x;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Char& c = m_Chars[i];
      const RunStyle& s = m_Styles[c.run];
      if (i > line.begin && m_Chars[i - 1].run == c.run) pen += m_Fonts.Kerning(s.bold, s.pixelSize, m_Chars[i - 1].cp, c.cp);
      const GlyphInfo& g = m_Fonts.Glyph(s.bold, s.pixelSize, c.cp);
      // Glyphs with an empty box get no quad but still move the pen. The pen stays fractional and
      // only the quad's position is rounded, which keeps the spacing from drifting.
      if (g.right > g.left && g.top > g.bottom) {
        GlyphQuad q;
        const float gx = std::round(pen) + static_cast<float>(g.left);
        q.min = {gx, baseline + static_cast<float>(g.bottom)};
        q.max = {gx + static_cast<float>(g.right - g.left), baseline + static_cast<float>(g.top)};
        q.uvMin = {g.u0, g.v0};
        q.uvMax = {g.u1, g.v1};
        q.page = g.page;
        q.color = m_Runs[c.run].color;
        q.shear = m_Runs[c.run].italic ? kItalicShear : 0.0f;
        q.baseline = baseline;
        q.codepoint = c.cp;
        q.pixelSize = s.pixelSize;
        q.bold = s.bold;
        out.quads.push_back(q);
      }
      pen += g.advance;
    }
  }

  FontLibrary& m_Fonts;
  const std::vector<UiTextRun>& m_Runs;
  std::vector<RunStyle> m_Styles;
  std::vector<Char> m_Chars;
  std::vector<Line> m_Lines;
};

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    // The top bits of the lead byte give the length; 0 marks a byte that cannot start a character,
    // such as a stray continuation byte.
    const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > text.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload; each further byte adds six bits. C3 A9 gives 0x03, then (0x03
    // << 6) | 0x29 = 0xE9.
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      ok = ok && (c >> 6) == 0x2;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: C0 80 decodes to 0, below the two-byte minimum 0x80. Only one
    // byte is skipped, so C3 41 yields U+FFFD and then 'A'.
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

TextLayout LayoutText(FontLibrary& fonts, const std::vector<UiTextRun>& runs, const TextLayoutOptions& options) {
  if (!fonts.HasFont()) return {};
  Layouter l(fonts, runs);
  // Must run before Place, which only reads the lines made here.
  l.BreakLines(options.wrap ? options.rect.Normalized().width : 0.0f);
  return l.Place(options);
}

TextLayout LayoutText(FontLibrary& fonts, std::string_view text, float pixelSize, bool bold, const glm::vec4& color,
                      const TextLayoutOptions& options) {
  const std::vector<UiTextRun> runs{{std::string(text), color, pixelSize, bold, false}};
  return LayoutText(fonts, runs, options);
}

}  // namespace engine
