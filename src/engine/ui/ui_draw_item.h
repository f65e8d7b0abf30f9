#pragma once
// What the renderer draws for the UI: a flat, ordered list of plain items (first drawn first,
// later items on top), in screen pixels with the origin at the bottom-left, y up. Items carry
// everything needed to draw them; no UI component has to be consulted.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

// SceneLayer draws nothing of its own: it is where the renderer puts the 3D effects that show
// with the UI (ParticleEmitter::AboveUi), between the items before it and those after it.
enum class UiDrawKind : uint8_t { Image, Text, SceneLayer };

// Which way a partly filled image grows from empty to full.
enum class ImageFillDirection : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// Placement of text inside its rectangle.
enum class TextAlignment : int {
  TopLeft = 0, Top = 1, TopRight = 2,
  Left = 3, Center = 4, Right = 5,
  BottomLeft = 6, Bottom = 7, BottomRight = 8,
};

// A stretch of text in one style, from the label's rich-text tags.
struct UiTextRun {
  std::string text;
  glm::vec4 color{1.0f};  // final colour, opacity included
  float pixelSize = 0.0f; // font size in screen pixels
  bool bold = false;
  bool italic = false;
};

struct UiDrawItem {
  UiDrawKind kind = UiDrawKind::Image;
  UiRect rect;              // the element's full area, pixels
  UiRect clip;              // the part to draw (a partial fill); equals rect otherwise
  glm::vec4 color{1.0f};    // final colour: alpha already multiplied by opacity
  float opacity = 1.0f;     // the opacity that went into color.a (informative)
  float depth = 0.0f;       // world-space canvases: distance from the camera; 0 on overlays
  // Images.
  std::string shape;        // "rect", "rounded", "circle", "icon:<name>" or a sprite name
  float cornerRadius = 0.0f;  // pixels, for "rounded"
  float fill = 1.0f;        // 0..1
  ImageFillDirection fillDirection = ImageFillDirection::LeftToRight;
  // Text: the label's text without tags, and the styled runs that make it up.
  std::string text;
  std::vector<UiTextRun> runs;
  float fontPixelSize = 0.0f;
  bool bold = false;
  TextAlignment alignment = TextAlignment::Center;
  HandleId source;          // the object that drew it (debugging, tests)
};

using UiDrawList = std::vector<UiDrawItem>;

}  // namespace engine
