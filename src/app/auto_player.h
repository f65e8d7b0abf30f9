#pragma once
// The built-in player. It plays through the pointer only, as a person does: it taps the start,
// continue and restart buttons, and presses, drags and releases to aim at a carrier. It looks
// at the scene the way a player looks at the screen (where the carriers are, how fast they walk,
// how full their wallets are, where the holes are) but never calls the game's code.
//
// Its skill (player_skill.h) sets how well it plays: how widely its finger misses the spot it
// aims at, how long it takes to react, how much of a wallet it waits for, and how far ahead it
// reads the road. Everything random in it comes from its own generator, seeded by the run's
// seed, so a run replays exactly and leaves the game's own random draws alone.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/handle.h"
#include "player_skill.h"
#include "road_view.h"
#include "screen_aim.h"

namespace engine {
class World;
class GameObject;
}
class NPCController;
class PlayerController;

class AutoPlayer {
 public:
  explicit AutoPlayer(engine::World& world, PlayerSkill skill = PlayerSkill::Expert(), uint64_t seed = 1);
  // Queues this frame's pointer events; call before World::Step.
  void BeforeFrame();
  [[nodiscard]] int Jumps() const { return m_Jumps; }
  [[nodiscard]] const PlayerSkill& Skill() const { return m_Skill; }

 private:
  void PlayMenus(int state);
  void Play();
  void Aim();
  // Whether, riding now, it wants to jump on: a reason a player of its skill sees.
  [[nodiscard]] bool WantsToJump(const RoadView& road, const PlayerController& p) const;
  [[nodiscard]] bool LastTargetLeaving(const RoadView& road, float secondsLeft) const;
  [[nodiscard]] NPCController* ChooseTarget(const RoadView& road) const;
  // Where the screen shows the aim marker and the target at the marker's height; false when
  // either is off the screen.
  bool SeeAim(const NPCController& target, glm::vec2& marker, glm::vec2& onTarget) const;
  void Queue(int type, glm::vec2 pos);
  [[nodiscard]] glm::vec2 DragOrigin() const;
  [[nodiscard]] float FrameSeconds() const;
  // A normally distributed pair of pixels with the given spread.
  [[nodiscard]] glm::vec2 Scatter(float spread);
  [[nodiscard]] float Uniform();
  // A reaction: its least time plus a random hesitation, real seconds.
  [[nodiscard]] float ReactionDelay();

  engine::World& m_World;
  RoadView m_Road;  // read afresh each frame it is looked at; kept for its lists' room
  PlayerSkill m_Skill;
  uint64_t m_Random;
  int m_LastState = -1;
  int m_FramesInState = 0;
  bool m_Aiming = false;
  int m_AimFrames = 0;
  int m_Cooldown = 0;
  int m_Jumps = 0;
  float m_ReactLeft = -1.0f;     // real seconds until it acts on a reason to jump; < 0: no reason seen
  float m_ReleaseLeft = -1.0f;   // real seconds until it lifts the finger over green dots
  float m_Spread = 0.0f;         // this aim's current spread, pixels
  int m_SteerFrames = 0;         // frames steered since the last correction
  glm::vec2 m_Miss{0.0f};        // where this aim misses the target as drawn, pixels
  engine::Ref<NPCController> m_Target;
  engine::Ref<engine::GameObject> m_Ridden;  // the carrier m_RideGreed was drawn for
  float m_RideGreed = 0.9f;
  glm::vec2 m_Pointer{0.0f};
  ScreenAim m_Aim;
};
