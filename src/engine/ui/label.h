#pragma once
// A rich-text label: text with tags (see internal/rich_text.h) drawn inside the element's rectangle.
// FontSize is in canvas units; the draw item carries it in screen pixels. The renderer measures,
// wraps and aligns the runs; changing FontSize or Text takes effect in the next draw list.
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Label : public Graphic {
 public:
  std::string Text;
  float FontSize = 36.0f;  // canvas units
  TextAlignment Alignment = TextAlignment::Center;
  bool Bold = false;
  bool RichText = true;  // false: tags are shown as written

  void OnPopulateMesh(const UiDrawContext& ctx, UiDrawList& mesh) const override;
};
PP_COMPONENT_TYPE(Label);

}  // namespace engine
