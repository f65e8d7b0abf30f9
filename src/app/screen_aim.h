#pragma once
// Steers a held pointer so that the aim marker, as the screen shows it, lands on a target as the
// screen shows it: what a person does with a finger. The finger moves the way the marker should
// move on the screen (right for right, up for further ahead); how far it moves is learnt from how
// far the marker moved for the finger's last stretch. Nothing here knows how the game maps a drag
// to the world, so a world drawn mirrored makes the aim run away instead of landing.
#include <optional>

#include <glm/glm.hpp>

namespace engine {
class World;
}

class ScreenAim {
 public:
  // The press: the finger is down at `pointer` (pixels, y up).
  void Begin(glm::vec2 pointer);
  // Where the finger goes next, given where the marker and the target are drawn now (pixels).
  [[nodiscard]] glm::vec2 Next(glm::vec2 markerOnScreen, glm::vec2 targetOnScreen);
  [[nodiscard]] glm::vec2 Pointer() const { return m_Pointer; }

  // Where the world's main camera draws `world` on a screen of the world's input size (pixels,
  // origin bottom-left, y up, the pointer's frame); none when it is behind the camera or there
  // is no camera.
  [[nodiscard]] static std::optional<glm::vec2> OnScreen(engine::World& world, const glm::vec3& point);

 private:
  glm::vec2 m_Pointer{0.0f};
  glm::vec2 m_LastPointer{0.0f};
  glm::vec2 m_LastMarker{0.0f};
  bool m_HasLast = false;
  // Screen pixels the marker moves per pixel of finger, per axis; always positive: a person
  // expects the marker to follow the finger's direction.
  glm::vec2 m_Gain{1.0f, 1.0f};
};
