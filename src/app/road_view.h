#pragma once
// What the built-in player reads off the screen while it rides: where the carriers are, how fast
// they walk, how full their wallets look, and where the holes in the floor are; and what a player
// works out from that: how long a carrier stays within reach of a throw, and how soon a walker
// meets a hole. World units (metres) and seconds of play.
#include <limits>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class World;
}
class GroundCheck;
class NPCController;
class PlayerController;

struct RoadView {
  static constexpr float kNever = std::numeric_limits<float>::infinity();

  struct Pit {
    float z0, z1, x0, x1;
  };
  struct Walker {
    NPCController* npc;
    glm::vec3 position;
    float speed;   // metres per second along +z
    float money;   // left in his wallet
    float wallet;  // the wallet's size
  };

  glm::vec3 me{0.0f};
  float mySpeed = 0.0f;
  std::vector<Pit> pits;
  std::vector<Walker> walkers;  // the free carriers, neither ridden nor falling

  // The road as it stands this frame; `player` is the rider.
  [[nodiscard]] static RoadView Read(engine::World& world, const PlayerController& player);
  // The same, read into this view: its lists keep their room from one frame to the next.
  void Refresh(engine::World& world, const PlayerController& player);

  // Seconds until something at `position`, going `speed` along +z, has a hole under it (within
  // `halfWidth` of its line); kNever when its lane stays whole.
  [[nodiscard]] float SecondsToPit(const glm::vec3& position, float speed, float halfWidth) const;
  [[nodiscard]] bool InReach(const Walker& w) const;
  // Seconds until a walker in reach leaves it: she passes him, he pulls away, or a hole takes him.
  [[nodiscard]] float LeavesReachIn(const Walker& w) const;
  // Seconds until a walker not yet in reach comes into it (kNever if he never does).
  [[nodiscard]] float EntersReachIn(const Walker& w) const;
  // The free carrier nearest her who stands near her line to `w`, short of him: a throw at `w`
  // would land on him. Null when the way is clear.
  [[nodiscard]] const Walker* InTheWay(const Walker& w) const;

 private:
  // What the world's searches found, kept for their room.
  std::vector<GroundCheck*> m_Holes;
  std::vector<NPCController*> m_Carriers;
};
