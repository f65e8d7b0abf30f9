#pragma once
// Text placed in the world (the money counter over the rider, dollar signs over the carriers).
// No GPU type: the GL renderer lays the glyphs out at the pixel size the text covers on screen,
// so it stays crisp at any distance, and draws it over the 3D scene (before the UI).
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/ui/ui_draw_item.h"

namespace engine {

class TextMesh : public Component {
 public:
  std::string Text;           // rich-text tags as labels (<b>, <color=#RRGGBB>, <size=N>)
  float FontSize = 0.5f;      // world units: the height of one em at the object's position
  glm::vec4 Color{1.0f};
  // Faces the camera, upright on screen. When off the text lies in the object's XY plane, reads
  // along its +x axis (the screen's right for a camera looking along +z) and faces -z.
  bool Billboard = true;
  bool Bold = true;
  bool RichText = true;
  // The object's position is this point of the text block (Center: the middle of it).
  TextAlignment Alignment = TextAlignment::Center;
  // A soft drop shadow behind the glyphs that keeps the text readable over any background;
  // alpha 0 turns it off.
  glm::vec4 ShadowColor{0.0f, 0.0f, 0.0f, 0.45f};
  // A hard outline around every glyph, OutlineWidth ems thick: a figure whose colour is close to
  // the ground's stays readable. Alpha 0 (the default) draws none.
  glm::vec4 OutlineColor{0.0f, 0.0f, 0.0f, 0.0f};
  float OutlineWidth = 0.06f;
};
PP_COMPONENT_TYPE(TextMesh);

}  // namespace engine
