#include "screen_aim.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/mesh_renderer.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"

namespace {
constexpr float kMaxStepPixels = 90.0f;  // the finger's largest move in one frame
constexpr float kMinGain = 0.05f;
constexpr float kMaxGain = 20.0f;
constexpr float kApproach = 0.8f;  // the share of the remaining distance covered per frame
}  // namespace

void ScreenAim::Begin(glm::vec2 pointer) {
  m_Pointer = pointer;
  m_HasLast = false;
  m_Gain = {1.0f, 1.0f};
}

glm::vec2 ScreenAim::Next(glm::vec2 markerOnScreen, glm::vec2 targetOnScreen) {
  if (m_HasLast) {
    // Learn the gain from the last stretch, on each axis the finger really moved along. A marker
    // that moved against the finger teaches nothing: the finger keeps its direction.
    const glm::vec2 moved = markerOnScreen - m_LastMarker;
    const glm::vec2 pushed = m_Pointer - m_LastPointer;
    for (int i = 0; i < 2; ++i) {
      if (std::abs(pushed[i]) < 2.0f) continue;
      const float seen = moved[i] / pushed[i];
      if (seen > kMinGain) m_Gain[i] = std::clamp(0.5f * (m_Gain[i] + seen), kMinGain, kMaxGain);
    }
  }
  m_LastMarker = markerOnScreen;
  m_LastPointer = m_Pointer;
  m_HasLast = true;
  glm::vec2 step = kApproach * (targetOnScreen - markerOnScreen) / m_Gain;
  for (int i = 0; i < 2; ++i) step[i] = std::clamp(step[i], -kMaxStepPixels, kMaxStepPixels);
  m_Pointer += step;
  return m_Pointer;
}

std::optional<glm::vec2> ScreenAim::OnScreen(engine::World& world, const glm::vec3& point) {
  const engine::Camera* cam = engine::Camera::MainCamera(world);
  const auto& screen = world.GetInput().screen;
  if (!cam || screen.width <= 0 || screen.height <= 0) return std::nullopt;
  const glm::vec3 p = cam->WorldToScreenPoint(point, screen.width, screen.height);
  if (!(p.z > 0.0f)) return std::nullopt;
  return glm::vec2(p.x, p.y);
}
