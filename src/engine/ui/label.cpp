/*
 * Turns a label's text into one draw item holding styled runs and their joined text.
 * ParseRichText() splits the tagged text, then each run is faded and checked, and the item is
 * added when at least one run can be seen.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/serial/type_registry.h"
#include "engine/ui/internal/rich_text.h"

namespace engine {

void Label::OnPopulateMesh(const UiDrawContext& ctx, UiDrawList& mesh) const {
  if (Text.empty()) return;
  const float pixelsPerUnit = std::abs(ctx.frame.scale.y);
  const float fontSize = std::isfinite(FontSize) && FontSize > 0.0f ? FontSize : 0.0f;
  // The base takes Color, not FinalColor(): Opacity is multiplied into each run below and would
  // otherwise count twice. A FontSize of 36 at scale 1.5 gives 54 pixels.
  RichTextStyle base{.color = Color, .size = fontSize * pixelsPerUnit, .bold = Bold, .italic = false};
  UiDrawItem item;
  item.runs = ParseRichText(Text, base, RichText);
  bool visible = false;
  for (UiTextRun& run : item.runs) {
    run.color.a = std::clamp(run.color.a * Opacity, 0.0f, 1.0f);
    // clamp passes NaN through, so it is turned into 0 here.
    if (!std::isfinite(run.color.a)) run.color.a = 0.0f;
    visible = visible || (run.color.a > 0.0f && run.pixelSize > 0.0f);
    item.text += run.text;
  }
  // Invisible runs stay in the item as long as another run shows.
  if (!visible) return;
  item.kind = UiDrawKind::Text;
  item.rect = ctx.screenRect;
  item.clip = ctx.screenRect;
  item.color = FinalColor();
  item.opacity = Opacity;
  item.depth = ctx.depth;
  item.fontPixelSize = base.size;
  item.bold = Bold;
  item.alignment = Alignment;
  mesh.push_back(std::move(item));
}

PP_COMPONENT_TYPE(Label) {
  t.Base<Graphic>();
  t.Field("Text", &Label::Text);
  t.Field("FontSize", &Label::FontSize);
  t.Field("Alignment", &Label::Alignment);
  t.Field("Bold", &Label::Bold);
  t.Field("RichText", &Label::RichText);
  t.Check([](const Label& l) -> std::string {
    if (!(l.FontSize >= 0.0f) || !std::isfinite(l.FontSize)) return "FontSize: expected a size >= 0";
    const int a = static_cast<int>(l.Alignment);
    if (a < 0 || a > 8) return "Alignment: expected 0 (top left) to 8 (bottom right), found " + std::to_string(a);
    return "";
  });
}

}  // namespace engine
