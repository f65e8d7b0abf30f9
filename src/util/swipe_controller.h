#pragma once
// Turns the primary pointer into a per-step swipe state: down, held or up this step, and the
// movement in inches of screen (pixels / density), reported once it passes MoveThreshold.
#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace Varnox {

enum class SwipeControllerUpdateMode { Frame = 0, LateFrame = 1, PhysicsStep = 2 };

class SwipeController : public engine::Component {
 public:
  // Used when the platform reports a density of 0 (or less): a common phone density.
  static constexpr float kFallbackDpi = 160.0f;

  float MoveThreshold = 0.01f;  // inches
  SwipeControllerUpdateMode UpdateMode = SwipeControllerUpdateMode::Frame;

  [[nodiscard]] bool IsDown() const { return m_IsDown; }
  [[nodiscard]] bool IsHold() const { return m_IsHold; }
  [[nodiscard]] bool IsUp() const { return m_IsUp; }
  [[nodiscard]] bool IsSleeping() const { return !m_IsDown && !m_IsHold && !m_IsUp; }
  [[nodiscard]] glm::vec2 Vector() const { return m_Vector; }
  [[nodiscard]] float HorizontalInch() const { return m_Vector.x; }
  [[nodiscard]] float VerticalInch() const { return m_Vector.y; }
  [[nodiscard]] bool HasMagnitude() const { return glm::dot(m_Vector, m_Vector) >= 1e-10f; }
  [[nodiscard]] glm::vec3 WorldVector() const { return m_WorldVector; }

  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnFixedStep() override;

 private:
  void Step();
  bool m_IsDown = false;
  bool m_IsHold = false;
  bool m_IsUp = false;
  glm::vec2 m_Vector{0.0f};
  glm::vec3 m_WorldVector{0.0f};
  glm::vec3 m_PreviousMouse{0.0f};
};
PP_COMPONENT_TYPE(SwipeController);

}  // namespace Varnox
