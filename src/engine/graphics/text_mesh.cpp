#include "engine/graphics/text_mesh.h"

#include "engine/serial/type_registry.h"

namespace engine {

PP_REGISTER_COMPONENT(TextMesh) {
  t.Field("Text", &TextMesh::Text);
  t.Field("FontSize", &TextMesh::FontSize);
  t.Field("Color", &TextMesh::Color);
  t.Field("Billboard", &TextMesh::Billboard);
  t.Field("Bold", &TextMesh::Bold);
  t.Field("RichText", &TextMesh::RichText);
  t.Field("Alignment", &TextMesh::Alignment);
  t.Field("ShadowColor", &TextMesh::ShadowColor);
}

}  // namespace engine
