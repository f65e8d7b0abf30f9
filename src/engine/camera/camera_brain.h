#pragma once
// The brain on the main camera's object: every frame it makes the highest-priority enabled
// virtual camera live and writes the live shot (or the blend towards it) into the Camera on
// its object: world position, world rotation and FieldOfView.
//
// When the live camera changes, DefaultBlend (as it stands at that moment) decides how: a cut,
// or an ease-in-out blend of position, rotation and field of view over Time seconds. The blend
// starts at the outgoing shot (which keeps moving with its own target while the blend runs);
// a change in the middle of a blend starts the new blend from the picture on screen. The
// first live camera is always cut to. With no enabled virtual camera the main camera stays
// where it was.
//
// Blend time is real time by default (BlendInGameTime = false): the aim's slow motion runs at
// a time scale of 0.15, and a 1.5 s blend started during it would otherwise take 10 s.
// Follow damping stays on game time (see virtual_camera.h).
//
// The camera system runs the brain after every OnLateUpdate, so the shot follows targets at
// their final positions of the frame.
#include <vector>

#include "engine/camera/camera_blend.h"
#include "engine/core/callback.h"
#include "engine/scene/component.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
 public:
  CameraBlendDefinition DefaultBlend;
  bool BlendInGameTime = false;
  // Raised when a camera becomes live: (incoming, outgoing or null).
  CallbackList<VirtualCamera*, VirtualCamera*> CameraActivated;

  void OnEnable() override;
  void OnDisable() override;

  // One frame: choose the live camera among `cameras` (the enabled ones), advance the blend by
  // the frame's game or real seconds, write the main camera.
  void UpdateBrain(const std::vector<VirtualCamera*>& cameras, float gameDt, float realDt);

  [[nodiscard]] VirtualCamera* ActiveVirtualCamera() const;
  [[nodiscard]] bool IsBlending() const { return m_Blending; }
  // Eased weight of the live camera in the current blend: 0 at its start, 1 when done.
  [[nodiscard]] float BlendWeight() const;

  // Highest priority; ties go to the larger ActivationSerial. Null when the list is empty.
  [[nodiscard]] static VirtualCamera* ChooseLive(const std::vector<VirtualCamera*>& cameras);

 private:
  void Activate(VirtualCamera* incoming);
  void WriteOutput(const CameraPose& pose);

  Ref<VirtualCamera> m_Live;
  Ref<VirtualCamera> m_From;  // null: blend from m_FromPose
  CameraPose m_FromPose;      // the outgoing pose, kept up to date while m_From lives
  CameraBlendDefinition m_Blend;
  float m_BlendElapsed = 0.0f;
  bool m_Blending = false;
  CameraPose m_Output;
  bool m_HasOutput = false;
  bool m_ReportedNoCamera = false;
};
PP_COMPONENT_TYPE(CameraBrain);

}  // namespace engine
