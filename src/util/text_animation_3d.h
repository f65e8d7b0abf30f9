#pragma once
// A floating text in the world: shows a short text at an object, lifts it and removes the object.
// The object carries an engine::TextMesh (`Text`). Every frame the object turns so that its +z
// axis points away from the main camera, which puts the front of a non-billboard text (it faces
// -z) towards the viewer wherever the object stands.
//
// The main camera is the object CameraManager::Instance()->MainCamera names, or else the
// engine's main camera (engine::Camera::MainCamera()); with neither the object keeps its facing.
//
// Serialized fields: "Text" (object path to a TextMesh). Callable by name: "Clear",
// "UpdateRotation".
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class TextMesh;
}

namespace Varnox {

class TextAnimation3D : public engine::Component {
 public:
  // Seconds of game time the lift takes.
  static constexpr float kLiftSeconds = 1.0f;

  engine::Ref<engine::TextMesh> Text;

  // Shows `text`, moves the object up by upMultiplier at once (local y, in the parent's space),
  // then tweens its world y up by yMove over one second (the tween engine's default ease) and
  // destroys the object when the tween completes.
  void Load(const std::string& text, float upMultiplier, float yMove);
  // Destroys the object at the end of this frame.
  void Clear();
  // Turns the object to face away from the main camera (see above).
  void UpdateRotation();

  void OnUpdate() override;
};
PP_COMPONENT_TYPE(TextAnimation3D);

}  // namespace Varnox
