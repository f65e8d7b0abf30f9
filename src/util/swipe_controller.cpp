/*
 * Samples the pointer once per step and turns it into press state plus movement in inches. The
 * three engine callbacks each test UpdateMode, so Step runs from the one chosen phase. Its results
 * stay readable until the next Step replaces them.
 */
#include "util/swipe_controller.h"

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace Varnox {

void SwipeController::OnUpdate() {
  if (UpdateMode == SwipeControllerUpdateMode::Frame) Step();
}
void SwipeController::OnLateUpdate() {
  if (UpdateMode == SwipeControllerUpdateMode::LateFrame) Step();
}
void SwipeController::OnFixedStep() {
  if (UpdateMode == SwipeControllerUpdateMode::PhysicsStep) Step();
}

void SwipeController::Step() {
  const glm::vec3 mouse = GetWorld().GetInput().MousePosition();
  float dpi = GetWorld().GetInput().Dpi();
  // Written as a negation so that not-a-number also takes the fallback.
  if (!(dpi > 0.0f)) dpi = kFallbackDpi;
  const glm::vec2 cur(mouse.x / dpi, mouse.y / dpi);
  bool down = false, hold = false, up = false;
  m_Vector = glm::vec2(0.0f);
  m_WorldVector = glm::vec3(0.0f);
  if (GetWorld().GetInput().GetMouseButtonDown(0)) {
    m_PreviousMouse = {cur.x, cur.y, mouse.z};
    down = true;
  } else if (GetWorld().GetInput().GetMouseButton(0)) {
    hold = true;
    const float d = glm::distance(glm::vec2(m_PreviousMouse), cur);
    // Slow drags add up because the reference point moves only on a report: at 160 dpi, 1 pixel is
    // 0.00625 and waits, 2 pixels are 0.0125 and pass the default 0.01.
    if (d > MoveThreshold) {
      const glm::vec3 delta = glm::vec3(cur.x, cur.y, mouse.z) - m_PreviousMouse;
      m_Vector = {delta.x, delta.y};
      m_WorldVector = {delta.x, 0.0f, delta.y};
      m_PreviousMouse = {cur.x, cur.y, mouse.z};
    }
  } else {
    up = GetWorld().GetInput().GetMouseButtonUp(0);
  }
  m_IsDown = down;
  m_IsHold = hold;
  m_IsUp = up;
}

PP_COMPONENT_TYPE(SwipeController) {
  t.Field("MoveThreshold", &SwipeController::MoveThreshold);
  t.Field("UpdateMode", &SwipeController::UpdateMode);
}

}  // namespace Varnox
