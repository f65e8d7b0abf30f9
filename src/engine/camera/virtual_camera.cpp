/*
 * Moves a virtual camera's own transform after its follow target, turns it towards its aim target
 * and reports the result as a pose. UpdateCamera damps each axis through DampTowards, using the
 * desired position remembered from the previous update. Enabling and priority raises draw serials
 * from one shared counter, which the brain uses to break ties.
 */
#include "engine/camera/virtual_camera.h"

#include <cmath>
#include <string>

#include "engine/camera/camera_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

uint64_t g_NextSerial = 0;

// ln(100): after one damping time 1 % of a step remains.
constexpr float kLogResidual = 4.60517019f;

}  // namespace

float DampTowards(float x0, float d0, float d1, float dampTime, float dt) {
  // Tested before dt, so an undamped camera reaches its target even in a frame of zero length.
  if (!(dampTime > 0.0f) || !std::isfinite(dampTime)) return d1;
  // Also keeps kdt above zero for the division below.
  if (!(dt > 0.0f)) return x0;
  // x' = k (d(t) - x) with d moving linearly from d0 to d1: solved exactly over the step.
  const float k = kLogResidual / dampTime;
  const float kdt = k * dt;
  const float a = std::exp(-kdt);
  // The last term is the lag behind a moving target and vanishes when d0 equals d1. From x0 = 0
  // with both at 10 and dt equal to dampTime, a is 0.01 and the result 9.9.
  return d1 + (x0 - d0) * a - (d1 - d0) * (1.0f - a) / kdt;
}

void VirtualCamera::OnEnable() {
  m_HasState = false;
  m_SeenPriority = Priority;
  m_Serial = ++g_NextSerial;
  CameraSystem::Ensure(GetWorld()).Add(this);
}

void VirtualCamera::OnDisable() {
  if (CameraSystem* s = GetWorld().GetSubsystem<CameraSystem>()) s->Remove(this);
}

void VirtualCamera::NotePriority() {
  if (Priority == m_SeenPriority) return;
  // Lowering a priority keeps the old serial, so dropping into a tie does not count as a fresh
  // activation.
  if (Priority > m_SeenPriority) m_Serial = ++g_NextSerial;
  m_SeenPriority = Priority;
}

void VirtualCamera::UpdateCamera(float dt) {
  Transform& t = GetTransform();
  if (const GameObject* follow = Follow.Get()) {
    const glm::vec3 desired = follow->GetTransform().Position() + FollowOffset;
    if (!m_HasState) {
      t.SetPosition(desired + FramingOffset);
    } else {
      // A new target starts from where it stands, not with a jump the camera must chase.
      const glm::vec3 prev = m_PrevFollow == Follow.Id() ? m_PrevDesired : desired;
      // Last frame's framing comes off first so it is not damped: at 11 with framing 1, damping
      // starts from 10.
      const glm::vec3 x0 = t.Position() - m_AppliedFraming;
      glm::vec3 x;
      for (int i = 0; i < 3; ++i) x[i] = DampTowards(x0[i], prev[i], desired[i], Damping[i], dt);
      t.SetPosition(x + FramingOffset);
    }
    m_AppliedFraming = FramingOffset;
    m_PrevDesired = desired;
    m_PrevFollow = Follow.Id();
    // Not reached without a target, so a camera enabled before it has one snaps when it gets it.
    m_HasState = true;
  }
  if (const GameObject* look = LookAt.Get()) {
    const glm::vec3 dir = look->GetTransform().Position() - t.Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (glm::dot(dir, dir) > 1e-12f) t.SetForward(dir);
  }
}

CameraPose VirtualCamera::Pose() const {
  const Transform& t = GetTransform();
  return {t.Position(), t.Rotation(), FieldOfView};
}

PP_COMPONENT_TYPE(VirtualCamera) {
  t.Field("Priority", &VirtualCamera::Priority);
  t.Field("Follow", &VirtualCamera::Follow);
  t.Field("LookAt", &VirtualCamera::LookAt);
  t.Field("FollowOffset", &VirtualCamera::FollowOffset);
  t.Field("Damping", &VirtualCamera::Damping);
  t.Field("FieldOfView", &VirtualCamera::FieldOfView);
  t.Check([](const VirtualCamera& v) -> std::string {
    for (int i = 0; i < 3; ++i)
      if (!(v.Damping[i] >= 0.0f) || !std::isfinite(v.Damping[i])) return "Damping: expected seconds >= 0 on x, y and z";
    if (!(v.FieldOfView > 0.0f && v.FieldOfView < 180.0f)) return "FieldOfView: expected degrees between 0 and 180";
    return "";
  });
}

}  // namespace engine
