#pragma once
// A virtual camera: a shot the camera brain can make live. It carries a priority (the brain
// makes the highest-priority enabled one live), a lens field of view, and optionally follows a
// target and looks at another.
//
// Follow: the camera's world position goes to Follow's world position + FollowOffset (world
// axes), damped separately on x, y and z. Damping is in seconds of game time: after that long
// a camera that was left behind by a jump of the target has covered 99 % of the gap; 0 follows
// rigidly. The damping is exact for a target moving in a straight line at constant speed
// between frames, so it gives the same path at any frame rate. It runs on game time on
// purpose: in slow motion the target moves slowly too, so the camera keeps the same distance
// behind it instead of suddenly tightening.
// LookAt: the camera turns its +z axis towards LookAt's world position (no damping); without
// LookAt the camera keeps the rotation of its transform.
//
// The camera's state is its own transform, so placing it by hand (SetPosition) holds:
// a damped camera glides on from there. The first update after it is enabled, or after
// ForceReset(), snaps to the target.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/camera/camera_blend.h"
#include "engine/scene/component.h"

namespace engine {

class VirtualCamera : public Component {
 public:
  int Priority = 0;
  Ref<GameObject> Follow;
  Ref<GameObject> LookAt;
  glm::vec3 FollowOffset{0.0f};
  glm::vec3 Damping{0.0f};   // seconds per axis, >= 0
  // World units added after the damping: framing changes (tweened in real time, say) that must
  // not lag behind the follow, and that the damping never sees.
  glm::vec3 FramingOffset{0.0f};
  float FieldOfView = 60.0f; // vertical, degrees

  void OnEnable() override;
  void OnDisable() override;

  // Follow and aim for a frame of `dt` seconds of game time. Called by the camera system for
  // every enabled virtual camera, live or not, so a shot is in place when it becomes live.
  void UpdateCamera(float dt);
  // The next update snaps to the follow target (after the target was teleported).
  void ForceReset() { m_HasState = false; }
  [[nodiscard]] CameraPose Pose() const;

  // Ties between equal priorities go to the camera enabled or raised most recently; this
  // counter says which. Updated by NotePriority (the camera system calls it every frame).
  [[nodiscard]] uint64_t ActivationSerial() const { return m_Serial; }
  void NotePriority();

 private:
  glm::vec3 m_PrevDesired{0.0f};
  glm::vec3 m_AppliedFraming{0.0f};
  HandleId m_PrevFollow;
  bool m_HasState = false;
  int m_SeenPriority = 0;
  uint64_t m_Serial = 0;
};
PP_COMPONENT_TYPE(VirtualCamera);

// One axis of the follow damping: the new camera coordinate after `dt` seconds, for a camera
// at x0 whose desired coordinate moved from d0 to d1 during the step.
[[nodiscard]] float DampTowards(float x0, float d0, float d1, float dampTime, float dt);

}  // namespace engine
