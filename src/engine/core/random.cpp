/*
 * A xoshiro128** generator over one global state, seeded through SplitMix64. Value and both Range
 * functions draw through Next, so restoring a saved State repeats the same sequence, draw count
 * included. Nothing is locked.
 */
#include "engine/core/random.h"

namespace engine::Random {
namespace {
// Nonzero from the start, so draws work before InitState.
State g_State{{0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x71374491u}, 0};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void InitState(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  g_State.s[0] = static_cast<uint32_t>(a);
  g_State.s[1] = static_cast<uint32_t>(a >> 32);
  g_State.s[2] = static_cast<uint32_t>(b);
  // The forced bit keeps the state from being all zeros, which Next could never leave.
  g_State.s[3] = static_cast<uint32_t>(b >> 32) | 1u;
  g_State.draws = 0;
}

uint32_t Next() {
  uint32_t* s = g_State.s;
  const uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  ++g_State.draws;
  return result;
}

float Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float Range(float min, float max) { return min + (max - min) * Value(); }

int Range(int min, int max) {
  // An empty range returns min without using a draw.
  if (max <= min) return min;
  // Widened first, because max - min can overflow an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Lemire's multiply-shift: unbiased enough for spans far below 2^32.
  const uint64_t r = (static_cast<uint64_t>(Next()) * span) >> 32;
  // r is below span, so max is excluded: with bounds 0 and 6, a draw of 0x80000000 gives 3.
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

uint64_t DrawCount() { return g_State.draws; }
State GetState() { return g_State; }
void SetState(const State& state) { g_State = state; }

}  // namespace engine::Random
