#pragma once
// Switches the game's camera shots by promoting a virtual camera to a priority above every one
// handed out before; the brain on the main camera blends to it.
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera/camera_blend.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/tween/tween.h"
#include "shared/camera_type.h"

namespace engine {
class VirtualCamera;
class CameraBrain;
}  // namespace engine

// How the main shot frames the rider on top of its follow offset.
enum class MainFraming {
  Chase,   // as authored: behind and above her
  Aim,     // while an aim is held: higher and tipped down, so the arc's sideways bend shows
  Finish,  // from the finish line on: down below the finish banner and closer, so the banner
           // passes over the top of the view instead of between the camera and her
};

class CameraManager : public engine::Component {
 public:
  [[nodiscard]] static CameraManager* Instance() { return m_Instance; }

  engine::Ref<engine::GameObject> UICamera;
  engine::Ref<engine::GameObject> MainCamera;
  std::vector<engine::Ref<engine::VirtualCamera>> VirtualCameras;

  int ChangeCamera(CameraType cameraType);
  int ChangeCamera(CameraType cameraType, glm::vec3 position, glm::quat rotation);
  int ChangeCamera(CameraType cameraType, CameraType revertCamera, float delay);
  int ChangeCamera(CameraType cameraType, CameraType revertCamera, float delay, glm::vec3 position, glm::quat rotation);
  void ChangeCameraWithBlend(engine::VirtualCamera* virtualCamera, float time);
  void ChangeCameraWithDefault(engine::VirtualCamera* virtualCamera);
  // The follow damping of the main shot (x, y, z).
  void SetMainDamping(glm::vec3 damping);
  // Moves the main shot to a framing, blended in real time (an aim slows game time): a quarter
  // of a second into and out of the aim, 0.8 s down to the finish view. Leaving the finish view
  // (a level reset) cuts back at once, so a new level starts framed as authored. Idempotent:
  // call it every frame with the framing that holds.
  void SetMainFraming(MainFraming framing);
  [[nodiscard]] MainFraming CurrentMainFraming() const { return m_Framing; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  int GenerateCamPriority() { return ++m_CurrentCameraPriority; }
  int CheckCamera(CameraType cameraType);
  void Promote(engine::VirtualCamera& cam);
  void ScheduleReturn(CameraType revertCamera, float delay);
  void ApplyFraming();

  static inline CameraManager* m_Instance = nullptr;
  engine::Ref<engine::VirtualCamera> m_CurrentVirtualCamera;
  engine::Ref<engine::CameraBrain> m_CamrigBrain;
  int m_CurrentCameraPriority = 0;
  // The blend ChangeCameraWithDefault applies: the brain's own default as the scene set it.
  engine::CameraBlendDefinition m_DefaultBlend;
  MainFraming m_Framing = MainFraming::Chase;
  // The framing on screen: a blend from m_FromLift/m_FromPitch to the current framing's.
  float m_FramingBlend = 1.0f;
  glm::vec3 m_FromLift{0.0f};
  float m_FromPitch = 0.0f;
  glm::vec3 m_Lift{0.0f};   // world units added to the shot's position
  float m_Pitch = 0.0f;     // degrees added to its tilt
  std::optional<glm::quat> m_BaseRotation;
};
PP_COMPONENT_TYPE(CameraManager);

// A tween of a virtual camera's lens field of view.
struct CamrigExtensions {
  static engine::Tween DOFieldOfView(engine::VirtualCamera& virtualCam, float endValue, float duration);
};
