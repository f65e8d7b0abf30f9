#include "engine/graphics/mesh_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

template <typename V>
void SetNamed(std::vector<std::pair<std::string, V>>& values, std::string_view name, const V& value) {
  for (auto& [n, v] : values)
    if (n == name) {
      v = value;
      return;
    }
  values.emplace_back(std::string(name), value);
}

template <typename V>
V GetNamed(const std::vector<std::pair<std::string, V>>& values, std::string_view name, const V& fallback) {
  for (const auto& [n, v] : values)
    if (n == name) return v;
  return fallback;
}

}  // namespace

void MeshRenderer::SetFloat(std::string_view name, float value) { SetNamed(m_Floats, name, value); }
float MeshRenderer::GetFloat(std::string_view name, float fallback) const { return GetNamed(m_Floats, name, fallback); }
void MeshRenderer::SetColor(std::string_view name, const glm::vec4& value) { SetNamed(m_Colors, name, value); }
glm::vec4 MeshRenderer::GetColor(std::string_view name, const glm::vec4& fallback) const {
  return GetNamed(m_Colors, name, fallback);
}

Camera* Camera::MainCamera(const World& world) {
  std::vector<Camera*> cams;
  world.FindObjectsOfType<Camera>(cams);
  Camera* first = nullptr;
  for (Camera* c : cams) {
    if (!c->Enabled()) continue;
    if (c->Main) return c;
    if (!first) first = c;
  }
  return first;
}

// The world is left-handed (+x right, +y up, +z into the screen); GL's clip space is met here
// and nowhere else. View space keeps +z forward, and the projection maps it to GL's depth range
// of -1..1, so a point at +x of the camera lands right of the screen centre. Triangles that face
// the camera are clockwise on screen (the renderer sets the front face to match).
glm::mat4 Camera::Projection(float aspect) const {
  return glm::perspectiveLH_NO(glm::radians(FieldOfView), aspect, Near, Far);
}

glm::mat4 Camera::View() const {
  const Transform& t = GetTransform();
  const glm::vec3 eye = t.Position();
  return glm::lookAtLH(eye, eye + t.Forward(), t.Up());
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int width, int height) const {
  const glm::vec4 clip = Projection(static_cast<float>(width) / static_cast<float>(height)) * View() * glm::vec4(world, 1.0f);
  const float w = clip.w != 0.0f ? clip.w : 1e-6f;
  const glm::vec3 ndc = glm::vec3(clip) / w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width), (ndc.y * 0.5f + 0.5f) * static_cast<float>(height), clip.w};
}

PP_COMPONENT_TYPE(MeshRenderer) {
  t.Field("Mesh", &MeshRenderer::Mesh);
  t.Field("Material", &MeshRenderer::Material);
  t.Field("Color", &MeshRenderer::Color);
  t.Field("CastShadow", &MeshRenderer::CastShadow);
  t.Field("Overlay", &MeshRenderer::Overlay);
}

PP_COMPONENT_TYPE(Camera) {
  t.Field("FieldOfView", &Camera::FieldOfView);
  t.Field("Near", &Camera::Near);
  t.Field("Far", &Camera::Far);
  t.Field("Main", &Camera::Main);
  t.Field("Background", &Camera::Background);
}

}  // namespace engine
