#pragma once
// How far a throw reaches, for whatever plans jumps ahead of time (the built-in player, the level
// checker). The aim clamps the marker to 1 to 10 m ahead of the rider and 10 m to either side
// (PlayerController), and the marker must sit on a carrier for the dots to turn green, so a
// carrier counts as within reach a little inside those bounds. Metres and seconds of play.
#include <algorithm>
#include <cmath>

namespace ThrowReach {

inline constexpr float kMinAhead = 2.0f;
inline constexpr float kMaxAhead = 9.5f;
inline constexpr float kMaxSide = 8.5f;
// Her speed riding a carrier whose wallet still pays, and how long a wallet pays however full.
inline constexpr float kRideSpeed = 5.0f;
inline constexpr float kDrainSeconds = 6.0f;
// A carrier falls once his ground probe (radius 0.15 at his feet) is over a hole.
inline constexpr float kProbeRadius = 0.15f;

// Seconds of flight of a throw aimed `ahead` metres forward under gravity `g` (negative): up to
// an apex of sqrt(ahead) and down to 1 m above the start, as the throw computes it.
[[nodiscard]] inline float FlightSeconds(float ahead, float g) {
  const float h = std::sqrt(std::clamp(ahead, 1.0f, 10.0f));
  return std::sqrt(2.0f * h / -g) + std::sqrt(std::max(0.0f, 2.0f * (h - 1.0f) / -g));
}

}  // namespace ThrowReach
