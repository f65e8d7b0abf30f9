#pragma once
// The built-in player. It plays through the pointer only, as a person does: it taps the start,
// continue and restart buttons, and presses, drags and releases to aim at a carrier. It looks
// at the scene the way a player looks at the screen (where the carriers are, how full their
// wallets are) but never calls the game's code.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/handle.h"
#include "screen_aim.h"

namespace engine {
class World;
}
class NPCController;

class AutoPlayer {
 public:
  explicit AutoPlayer(engine::World& world) : m_World(world) {}
  // Queues this frame's pointer events; call before World::Step.
  void BeforeFrame();
  [[nodiscard]] int Jumps() const { return m_Jumps; }

 private:
  void PlayMenus(int state);
  void Play();
  void Aim();
  NPCController* ChooseTarget() const;
  // Where the screen shows the aim marker and the target at the marker's height; false when
  // either is off the screen.
  bool SeeAim(const NPCController& target, glm::vec2& marker, glm::vec2& onTarget) const;
  void Queue(int type, glm::vec2 pos);
  [[nodiscard]] glm::vec2 DragOrigin() const;

  engine::World& m_World;
  int m_LastState = -1;
  int m_FramesInState = 0;
  bool m_Aiming = false;
  int m_AimFrames = 0;
  int m_Cooldown = 0;
  int m_Jumps = 0;
  engine::Ref<NPCController> m_Target;
  glm::vec2 m_Pointer{0.0f};
  ScreenAim m_Aim;
};
