#pragma once
// Lays styled text runs out into glyph quads: UTF-8 decoding (invalid bytes show as '?'), line
// breaks at '\n', word wrap to a width, per-line horizontal alignment and vertical placement of
// the block in a rectangle. Pixels, origin bottom-left, y up; pen positions are snapped to whole
// pixels so the glyphs, baked at their exact size, stay sharp.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/font_library.h"
#include "engine/ui/ui_draw_item.h"

namespace engine {

struct GlyphQuad {
  glm::vec2 min{0.0f};    // bottom-left corner, pixels
  glm::vec2 max{0.0f};    // top-right corner
  glm::vec2 uvMin{0.0f};  // atlas coordinates of the top-left texel (u0, v0)
  glm::vec2 uvMax{0.0f};  // and of the bottom-right one (u1, v1)
  int page = 0;
  glm::vec4 color{1.0f};
  float shear = 0.0f;     // italic: x offset per pixel above `baseline`
  float baseline = 0.0f;
  // What was baked for it: the same glyph in other forms (its outline) is looked up by these.
  uint32_t codepoint = 0;
  int pixelSize = 0;
  bool bold = false;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  glm::vec2 size{0.0f};   // the block: widest line, all lines' height
  glm::vec2 origin{0.0f}; // the block's bottom-left corner
  int lines = 0;
};

struct TextLayoutOptions {
  UiRect rect;                               // where the block goes
  TextAlignment alignment = TextAlignment::Center;
  bool wrap = true;                          // break lines wider than rect.width (if > 0)
};

// Decodes UTF-8; each invalid or truncated sequence yields one U+FFFD.
[[nodiscard]] std::vector<uint32_t> DecodeUtf8(std::string_view text);

[[nodiscard]] TextLayout LayoutText(FontLibrary& fonts, const std::vector<UiTextRun>& runs, const TextLayoutOptions& options);
// One run in one style: the common case of plain labels and debug text.
[[nodiscard]] TextLayout LayoutText(FontLibrary& fonts, std::string_view text, float pixelSize, bool bold, const glm::vec4& color,
                                    const TextLayoutOptions& options);

}  // namespace engine
