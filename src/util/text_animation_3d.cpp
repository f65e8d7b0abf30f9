#include "util/text_animation_3d.h"

#include "engine/camera/camera_brain.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/transform_tweens.h"

namespace Varnox {
namespace {

// The main camera is the object that carries the camera brain (the camera manager's MainCamera);
// without a brain, the engine's main camera.
[[nodiscard]] const engine::Transform* MainCameraTransform(const engine::World& world) {
  if (const engine::CameraBrain* brain = world.FindObjectOfType<engine::CameraBrain>()) return &brain->GetTransform();
  if (const engine::Camera* cam = engine::Camera::MainCamera(world)) return &cam->GetTransform();
  return nullptr;
}

}  // namespace

void TextAnimation3D::OnUpdate() { UpdateRotation(); }

void TextAnimation3D::UpdateRotation() {
  const engine::Transform* cam = MainCameraTransform(GetWorld());
  if (!cam) return;
  // SetForward ignores a zero direction (the camera at the text): the facing stays.
  GetTransform().SetForward(GetTransform().Position() - cam->Position());
}

void TextAnimation3D::Load(const std::string& text, float upMultiplier, float yMove) {
  if (engine::TextMesh* mesh = Text.Get()) mesh->Text = text;
  engine::Transform& t = GetTransform();
  t.SetLocalPosition(t.LocalPosition() + glm::vec3(0.0f, upMultiplier, 0.0f));
  const float y = t.Position().y;
  const engine::Ref<TextAnimation3D> self(this);
  // The tween's target is the transform, so the sweep that removes the object kills it too.
  engine::DOMoveY(t, y + yMove, kLiftSeconds).OnComplete([self] {
    if (TextAnimation3D* me = self.Get()) me->Clear();
  });
}

void TextAnimation3D::Clear() { GetWorld().Destroy(&Object()); }

PP_COMPONENT_TYPE(TextAnimation3D) {
  t.Field("Text", &TextAnimation3D::Text);
  t.Method("Clear", &TextAnimation3D::Clear);
  t.Method("UpdateRotation", &TextAnimation3D::UpdateRotation);
}

}  // namespace Varnox
