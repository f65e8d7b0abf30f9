#pragma once
// The global random generator shared by the engine and the game (xoshiro128**).
// Deterministic for a given seed; the app seeds it from --seed or the clock.
#include <cstdint>

namespace engine::Random {

void InitState(uint64_t seed);
// Uniform float in [min, max], both ends included (min == max returns min).
[[nodiscard]] float Range(float min, float max);
// Uniform integer in [min, max); returns min when max <= min.
[[nodiscard]] int Range(int min, int max);
// Uniform float in [0, 1], both ends included.
[[nodiscard]] float Value();
// Raw 32-bit draw.
[[nodiscard]] uint32_t Next();
// Draws made since the last InitState (tests count draws with it).
[[nodiscard]] uint64_t DrawCount();

struct State {
  uint32_t s[4];
  uint64_t draws;
};
[[nodiscard]] State GetState();
void SetState(const State& state);

}  // namespace engine::Random
