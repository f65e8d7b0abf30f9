#pragma once
// Which parts of a level a rider can ever get to, worked out from the level's layout alone: she
// rides from the start point at her riding speed, may throw to any free carrier within the
// throw's reach (gameplay/throw_reach.h) while a ride lasts (a wallet's drain, or until a hole in
// her lane), and lands where he will be when the flight ends. Free carriers walk their line from
// the start of play until a hole takes them or the finish line removes them. Rides are followed
// from the earliest and the latest landing on each carrier. Metres and seconds of play.
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct LevelLayout {
  struct Box {
    glm::vec3 min{0.0f}, max{0.0f};
  };
  struct Walker {
    glm::vec3 start{0.0f};
    glm::vec3 velocity{0.0f};  // his forward axis times his speed
  };
  struct Pickup {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
  };
  glm::vec3 startPoint{0.0f};
  float finishZ = 0.0f;     // the near face of the finish line
  float gravity = -25.0f;   // the world's vertical gravity
  std::vector<Walker> walkers;
  std::vector<Box> pits;    // the ground volumes that make carriers fall
  std::vector<Pickup> pickups;
};

struct LevelReach {
  static constexpr float kNever = 1e9f;
  std::vector<float> landing;  // per walker: the earliest landing on him, seconds; kNever if none
  std::vector<float> fallAt;   // per walker: when a hole takes him while he walks free; kNever if none
  std::vector<int> fallPit;    // per walker: the pit that takes him; -1 if none
  std::vector<bool> pickupMet; // per pickup: some carrier, free or ridden, walks through it
  std::vector<bool> pitMet;    // per pit: some carrier, free or ridden, walks into it
  bool finishReached = false;
  int lastLanded = -1;         // the walker landed on furthest along the track; -1 if none
};

[[nodiscard]] LevelReach SimulateRides(const LevelLayout& layout);
