#pragma once
// What an object looks like, without any GPU type: a primitive mesh scaled by the transform, a
// material, a colour, and values for the material's named parameters (see material.h).
// The GL renderer draws every enabled MeshRenderer; headless runs ignore them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  // Primitive name: "box", "sphere", "capsule", "cylinder", "plane", "stairs", "cone", "disc", "ring".
  std::string Mesh = "box";
  // A shading model without parameters ("lit", the default; "unlit"; "glow", emissive;
  // "outlined", unlit with a dark rim that reads on any background), or the name of a material
  // asset, materials/<name>.json. The renderer draws unknown names as "lit" (logged once).
  std::string Material = "lit";
  glm::vec4 Color{1.0f};
  bool CastShadow = false;  // draws a soft blob under the object
  // Drawn after the scene and the world's texts, over both (aim aids the player must see through
  // whatever stands in front); overlay objects hide one another back to front.
  bool Overlay = false;

  // Values of the material's named parameters; a parameter without one takes the material's
  // default. Names the material does not have are kept and ignored.
  void SetFloat(std::string_view name, float value);
  [[nodiscard]] float GetFloat(std::string_view name, float fallback = 0.0f) const;
  void SetColor(std::string_view name, const glm::vec4& value);
  [[nodiscard]] glm::vec4 GetColor(std::string_view name, const glm::vec4& fallback) const;

 private:
  std::vector<std::pair<std::string, float>> m_Floats;
  std::vector<std::pair<std::string, glm::vec4>> m_Colors;
};
PP_COMPONENT_TYPE(MeshRenderer);

// A perspective camera. The one marked Main (or else the first enabled) renders the scene.
class Camera : public Component {
 public:
  float FieldOfView = 60.0f;  // vertical, degrees
  float Near = 0.1f;
  float Far = 300.0f;
  bool Main = true;
  glm::vec4 Background{0.55f, 0.75f, 0.95f, 1.0f};

  [[nodiscard]] static Camera* MainCamera(const World& world);
  // Projection for a viewport of the given aspect (width / height).
  [[nodiscard]] glm::mat4 Projection(float aspect) const;
  [[nodiscard]] glm::mat4 View() const;
  // World point to screen pixels (origin bottom-left); z is the distance along the view axis.
  [[nodiscard]] glm::vec3 WorldToScreenPoint(const glm::vec3& world, int width, int height) const;
};
PP_COMPONENT_TYPE(Camera);

}  // namespace engine
