#pragma once
// A material asset: which of the renderer's shading models draws it and the named parameters it
// reads, with their defaults. Game code sets the parameters by name on a MeshRenderer
// (SetFloat, SetColor); a renderer without a value gets the material's default.
//
//   materials/<name>.json
//   {"shader": "fill",
//    "floats": [{"name": "_Level", "default": 0.25, "scale": 1, "offset": 0}, ...],
//    "colors": [{"name": "_FillColor", "default": [0.2, 0.8, 0.3, 1]}]}
//
// A material has at most kMaxFloats floats and kMaxColors colours, in the order the shading model
// reads them; a float reaches the shader as value * scale + offset (so a property can keep the
// range its game gives it). The shading models and what their parameters mean:
//   lit, unlit, glow, outlined   no parameters
//   fill   a two-colour fill along the object's height, for a gauge drawn on a body: the part
//          below the fill line shows colour 0 (lit, with a bright band on the line), the rest
//          the renderer's Color. float 0: the line's height from the object's middle in object
//          heights (-0.5 bottom, 0.5 top; beyond them all or nothing is filled); floats 1 and 2:
//          a world-y band (bottom, top) the height is measured in instead, for a body made of
//          several meshes (ignored unless bottom < top).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class ShadingModel { Lit = 0, Unlit = 1, Glow = 2, Fill = 3, Outlined = 4 };

// The shading model of that name ("lit", "unlit", "glow", "fill", "outlined"), or none.
[[nodiscard]] std::optional<ShadingModel> ShadingModelFromName(std::string_view name);

struct MaterialFloat {
  std::string name;
  float defaultValue = 0.0f;
  float scale = 1.0f;
  float offset = 0.0f;
};

struct MaterialColor {
  std::string name;
  glm::vec4 defaultValue{1.0f};
};

struct Material {
  static constexpr size_t kMaxFloats = 3;
  static constexpr size_t kMaxColors = 1;

  ShadingModel shader = ShadingModel::Lit;
  std::vector<MaterialFloat> floats;
  std::vector<MaterialColor> colors;

  // Reads a material asset; null with `error` set to "<file>: <JSON path>: <problem>" when the
  // text is not one.
  static std::shared_ptr<const Material> Parse(std::string_view text, const std::string& file, std::string& error);
};

}  // namespace engine
