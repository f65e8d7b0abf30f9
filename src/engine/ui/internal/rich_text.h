#pragma once
// The rich-text tags labels understand: <b>..</b>, <i>..</i>, <color=#RRGGBB>..</color>
// (also #RRGGBBAA and the names white, black, red, green, blue, yellow, orange, grey),
// <size=N>..</size> (canvas units) and <size=N%>..</size>. Tags nest. Anything else that looks
// like a tag, and a closing tag with nothing open, stays in the text as written, so text from
// outside never disappears or breaks the label.
#include <string_view>
#include <vector>

#include "engine/ui/ui_draw_item.h"

namespace engine {

struct RichTextStyle {
  glm::vec4 color{1.0f};
  float size = 36.0f;  // in whatever unit the caller uses; <size=N> values are in the same unit
  bool bold = false;
  bool italic = false;
};

// Splits `text` into runs of one style each (adjacent equal styles merged); run sizes are in
// the unit of base.size. With richText = false the whole text is one run in the base style.
[[nodiscard]] std::vector<UiTextRun> ParseRichText(std::string_view text, const RichTextStyle& base, bool richText = true);

}  // namespace engine
