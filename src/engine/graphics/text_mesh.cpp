/*
 * Registers TextMesh's settings by name, with a check on the outline width; layout and drawing
 * happen elsewhere.
 */
#include "engine/graphics/text_mesh.h"

#include <string>

#include "engine/serial/type_registry.h"

namespace engine {

PP_COMPONENT_TYPE(TextMesh) {
  t.Field("Text", &TextMesh::Text);
  t.Field("FontSize", &TextMesh::FontSize);
  t.Field("Color", &TextMesh::Color);
  t.Field("Billboard", &TextMesh::Billboard);
  t.Field("Bold", &TextMesh::Bold);
  t.Field("RichText", &TextMesh::RichText);
  t.Field("Alignment", &TextMesh::Alignment);
  t.Field("ShadowColor", &TextMesh::ShadowColor);
  t.Field("OutlineColor", &TextMesh::OutlineColor);
  t.Field("OutlineWidth", &TextMesh::OutlineWidth);
  t.Check([](const TextMesh& m) -> std::string {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(m.OutlineWidth >= 0.0f && m.OutlineWidth <= 0.5f)) return "OutlineWidth: expected ems from 0 to 0.5";
    return "";
  });
}

}  // namespace engine
