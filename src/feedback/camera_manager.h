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
  // While the player aims, the main shot rises and tips down a little, in real time (the aim
  // slows game time), so the arc is seen from above its plane and its sideways bend shows.
  // Idempotent: call it every frame with whether an aim is held.
  void SetAimView(bool aiming);
  [[nodiscard]] engine::VirtualCamera* CurrentVirtualCamera() const { return m_CurrentVirtualCamera.Get(); }
  [[nodiscard]] int CurrentCameraPriority() const { return m_CurrentCameraPriority; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  int GenerateCamPriority() { return ++m_CurrentCameraPriority; }
  int CheckCamera(CameraType cameraType);
  void Promote(engine::VirtualCamera& cam);
  void ScheduleReturn(CameraType revertCamera, float delay);
  void ApplyAimView();

  static inline CameraManager* m_Instance = nullptr;
  engine::Ref<engine::VirtualCamera> m_CurrentVirtualCamera;
  engine::Ref<engine::CameraBrain> m_CamrigBrain;
  int m_CurrentCameraPriority = 0;
  // The blend ChangeCameraWithDefault applies: the brain's own default as the scene set it.
  engine::CameraBlendDefinition m_DefaultBlend;
  bool m_AimView = false;
  float m_AimBlend = 0.0f;  // 0: the authored shot, 1: the aim view
  std::optional<glm::quat> m_AimBaseRotation;
};

// A tween of a virtual camera's lens field of view.
struct CamrigExtensions {
  static engine::Tween DOFieldOfView(engine::VirtualCamera& virtualCam, float endValue, float duration);
};
