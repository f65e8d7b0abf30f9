/*
 * Switches between virtual cameras by raising the chosen one's priority, and sets how the brain
 * blends to it. The ChangeCamera overloads go through CheckCamera and Promote; those with a delay
 * also schedule a way back. Separately, SetMainFraming runs m_FramingBlend from 0 to 1, and
 * ApplyFraming turns it into an offset and a pitch on VirtualCameras[0]. OnCreate has to come
 * first, as it finds the brain and records the blend that ChangeCameraWithDefault restores.
 */
#include "feedback/camera_manager.h"

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/composite_format.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/time/routine.h"
#include "engine/tween/tween_engine.h"

namespace {
// Null for a value outside the listed ones; CheckCamera then logs the number instead.
const char* CameraTypeName(CameraType t) {
  switch (t) {
    case CameraType::MainCam: return "MainCam";
    case CameraType::GameEndingCam: return "GameEndingCam";
    case CameraType::LevelpassCam: return "LevelpassCam";
    case CameraType::GameOverCam: return "GameOverCam";
  }
  return nullptr;
}
}  // namespace

void CameraManager::OnCreate() {
  m_Instance = this;
  if (engine::GameObject* cam = MainCamera.Get()) m_CamrigBrain = cam->GetComponent<engine::CameraBrain>();
  // Copied before ChangeCameraWithBlend can overwrite the brain's own setting.
  if (engine::CameraBrain* brain = m_CamrigBrain.Get()) m_DefaultBlend = brain->DefaultBlend;
}

void CameraManager::OnStart() { ChangeCamera(CameraType::MainCam); }

void CameraManager::OnDestroy() {
  // The framing tween's callbacks hold `this`, so it has to end before the manager does.
  GetWorld().Tweens().Kill(&m_FramingBlend);
  m_Instance = nullptr;
}

// The enum value doubles as the index into VirtualCameras. With two entries, 0 and 1 pass, while 2
// is logged and gives -1. An index that passes may still name an empty slot, which ChangeCamera
// checks itself.
int CameraManager::CheckCamera(CameraType cameraType) {
  const int value = static_cast<int>(cameraType);
  if (value < static_cast<int>(VirtualCameras.size())) return value;
  const char* name = CameraTypeName(cameraType);
  engine::Log::Error(engine::CompositeFormat("Camera not found: {0}", name ? std::string(name) : std::to_string(value)));
  return -1;
}

void CameraManager::Promote(engine::VirtualCamera& cam) {
  const int priority = GenerateCamPriority();
  m_CurrentVirtualCamera = &cam;
  cam.Priority = priority;
}

// Returns 1 on success and -1 on failure, in which case the current camera keeps its place.
int CameraManager::ChangeCamera(CameraType cameraType) {
  const int index = CheckCamera(cameraType);
  if (index < 0) return -1;
  engine::VirtualCamera* cam = VirtualCameras[static_cast<size_t>(index)].Get();
  if (!cam) return -1;
  Promote(*cam);
  return 1;
}

int CameraManager::ChangeCamera(CameraType cameraType, glm::vec3 position, glm::quat rotation) {
  // The switch must come first: it sets m_CurrentVirtualCamera, the camera moved below.
  if (ChangeCamera(cameraType) < 0) return -1;
  if (engine::VirtualCamera* cam = m_CurrentVirtualCamera.Get()) {
    cam->GetTransform().SetPosition(position);
    cam->GetTransform().SetRotation(rotation);
  }
  return 1;
}

// A delay of zero or less means no return. Otherwise a tween that writes nothing serves as the
// clock, and only its completion matters.
void CameraManager::ScheduleReturn(CameraType revertCamera, float delay) {
  if (delay <= 0.0f) return;
  // A one-shot timer in game time, bound to no owner: it outlives later switches.
  GetWorld().Tweens().To([] { return 0.0f; }, [](float) {}, 1.0f, delay, {.ease = engine::Ease::Linear})
      .OnComplete([revertCamera] {
        // Looks the manager up when the timer fires instead of capturing `this`, so a return that
        // falls due after the manager is gone does nothing.
        if (CameraManager* m = CameraManager::Instance()) m->ChangeCamera(revertCamera);
      });
}

int CameraManager::ChangeCamera(CameraType cameraType, CameraType revertCamera, float delay) {
  if (ChangeCamera(cameraType) < 0) return -1;
  ScheduleReturn(revertCamera, delay);
  return 1;
}

int CameraManager::ChangeCamera(CameraType cameraType, CameraType revertCamera, float delay, glm::vec3 position,
                                glm::quat rotation) {
  if (ChangeCamera(cameraType, position, rotation) < 0) return -1;
  ScheduleReturn(revertCamera, delay);
  return 1;
}

// The blend is set before the promotion so that it is in place for this switch. It stays on the
// brain for later switches until changed again. A null camera changes the settings only.
void CameraManager::ChangeCameraWithBlend(engine::VirtualCamera* virtualCamera, float time) {
  if (engine::CameraBrain* brain = m_CamrigBrain.Get()) {
    brain->DefaultBlend.Style = time == 0.0f ? engine::CameraBlendStyle::Cut : engine::CameraBlendStyle::EaseInOut;
    brain->DefaultBlend.Time = time;
  }
  if (virtualCamera) Promote(*virtualCamera);
}

void CameraManager::ChangeCameraWithDefault(engine::VirtualCamera* virtualCamera) {
  if (engine::CameraBrain* brain = m_CamrigBrain.Get()) brain->DefaultBlend = m_DefaultBlend;
  if (virtualCamera) Promote(*virtualCamera);
}

namespace {
struct Framing {
  glm::vec3 lift;   // world units
  float pitch;      // degrees, on top of the shot's own tilt
  float seconds;    // real time to blend into it
};
Framing FramingOf(MainFraming f) {
  switch (f) {
    case MainFraming::Aim: return {{0.0f, 1.6f, 0.6f}, 12.0f, 0.25f};
    // The chase shot rides 7.2 m up, above the 4.4-5.2 m banner: the line from it to her would
    // cross the banner as it passes. 3.7 m up it stays under the banner.
    case MainFraming::Finish: return {{0.0f, -3.5f, 2.5f}, -6.0f, 0.8f};
    case MainFraming::Chase: break;
  }
  return {{0.0f, 0.0f, 0.0f}, 0.0f, 0.25f};
}
}  // namespace

// A new blend starts from the lift and pitch reached so far, so changing framing halfway does not
// make the picture jump. Leaving Finish is the exception and goes to the new framing at once.
void CameraManager::SetMainFraming(MainFraming framing) {
  if (framing == m_Framing) return;
  // Has to be read before m_Framing is overwritten, since it asks about the framing being left.
  const bool cut = m_Framing == MainFraming::Finish;
  m_Framing = framing;
  // A blend still running would keep writing m_FramingBlend against the new one. The target is
  // that field's address, so the kill leaves other tweens alone.
  GetWorld().Tweens().Kill(&m_FramingBlend);
  m_FromLift = m_Lift;
  m_FromPitch = m_Pitch;
  m_FramingBlend = 0.0f;
  if (cut) {
    m_FramingBlend = 1.0f;
    ApplyFraming();
    return;
  }
  GetWorld().Tweens().To([this] { return m_FramingBlend; },
                         [this](float v) {
                           m_FramingBlend = v;
                           ApplyFraming();
                         },
                         1.0f, FramingOf(framing).seconds, {.ease = engine::Ease::InOutSine, .unscaled = true, .target = &m_FramingBlend});
}

void CameraManager::ApplyFraming() {
  engine::VirtualCamera* cam = VirtualCameras.empty() ? nullptr : VirtualCameras[0].Get();
  if (!cam) return;
  const Framing to = FramingOf(m_Framing);
  // From rest to Aim, a blend of 0.5 gives a lift of (0, 0.8, 0.3) and a pitch of 6 degrees.
  m_Lift = glm::mix(m_FromLift, to.lift, m_FramingBlend);
  m_Pitch = m_FromPitch + (to.pitch - m_FromPitch) * m_FramingBlend;
  engine::Transform& t = cam->GetTransform();
  // Taken once, before any pitch is added. Each step starts again from this rotation, so the pitch
  // does not pile up from frame to frame.
  if (!m_BaseRotation) m_BaseRotation = t.LocalRotation();
  cam->FramingOffset = m_Lift;
  // Multiplying on the right tilts about the camera's own x axis, after the base rotation.
  t.SetLocalRotation(*m_BaseRotation * glm::angleAxis(glm::radians(m_Pitch), glm::vec3(1.0f, 0.0f, 0.0f)));
}

void CameraManager::SetMainDamping(glm::vec3 damping) {
  if (!VirtualCameras.empty())
    if (engine::VirtualCamera* cam = VirtualCameras[0].Get()) cam->Damping = damping;
}

// The camera is the tween's target and is held by raw pointer, so it must outlive the tween or
// have it killed.
engine::Tween CamrigExtensions::DOFieldOfView(engine::VirtualCamera& virtualCam, float endValue, float duration) {
  engine::VirtualCamera* cam = &virtualCam;
  return virtualCam.GetWorld().Tweens().To([cam] { return cam->FieldOfView; }, [cam](float v) { cam->FieldOfView = v; },
                                          endValue, duration, {.target = cam});
}

PP_COMPONENT_TYPE(CameraManager) {
  t.Field("UICamera", &CameraManager::UICamera);
  t.Field("MainCamera", &CameraManager::MainCamera);
  // The order of this list matters: each entry's position must match its CameraType value.
  t.Field("VirtualCameras", &CameraManager::VirtualCameras);
}
