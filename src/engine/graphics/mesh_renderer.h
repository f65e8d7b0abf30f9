#pragma once
// What an object looks like, without any GPU type: a primitive mesh scaled by the transform, a
// material colour and named float properties that shaders read ("_Money" and the like).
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
  // Material name: "lit" (default), "unlit", "money" (carrier body: fill by "_Money"),
  // "glow" (lit stairs), "outlined" (unlit with a dark rim: reads on any background). The
  // renderer maps unknown names to "lit".
  std::string Material = "lit";
  glm::vec4 Color{1.0f};
  // Secondary colour some materials use (the filled part of the "money" material).
  glm::vec4 Color2{0.2f, 0.8f, 0.3f, 1.0f};
  bool CastShadow = false;  // draws a soft blob under the object
  // Drawn after the scene and the world's texts, over both (aim aids the player must see through
  // whatever stands in front); overlay objects hide one another back to front.
  bool Overlay = false;

  void SetFloat(std::string_view name, float value);
  [[nodiscard]] float GetFloat(std::string_view name, float fallback = 0.0f) const;
  [[nodiscard]] const std::vector<std::pair<std::string, float>>& Floats() const { return m_Floats; }

 private:
  std::vector<std::pair<std::string, float>> m_Floats;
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

  [[nodiscard]] static Camera* MainCamera();
  // Projection for a viewport of the given aspect (width / height).
  [[nodiscard]] glm::mat4 Projection(float aspect) const;
  [[nodiscard]] glm::mat4 View() const;
  // World point to screen pixels (origin bottom-left); z is the distance along the view axis.
  [[nodiscard]] glm::vec3 WorldToScreenPoint(const glm::vec3& world, int width, int height) const;
  // A ray from the camera through a screen pixel: origin and unit direction.
  [[nodiscard]] std::pair<glm::vec3, glm::vec3> ScreenPointToRay(const glm::vec2& screen, int width, int height) const;
};
PP_COMPONENT_TYPE(Camera);

}  // namespace engine
