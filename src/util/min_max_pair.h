#pragma once
// A range of floats that yields random values and clamps. A plain value type.
namespace Varnox {

struct MinMaxPair {
  float Min = 0.0f;
  float Max = 0.0f;
  bool IsInt = false;  // built from integers; informational, no operation reads it

  MinMaxPair() = default;
  MinMaxPair(int min, int max) : Min(static_cast<float>(min)), Max(static_cast<float>(max)), IsInt(true) {}
  MinMaxPair(float min, float max) : Min(min), Max(max), IsInt(false) {}

  // Uniform in [Min, Max], both ends included, from the shared engine generator (one draw).
  // A float also for a pair built from integers.
  [[nodiscard]] float RandomValue() const;

  // Min below Min, else Max above Max, else value. Min > Max is not checked: then values below
  // Min give Min and values above Max give Max.
  [[nodiscard]] float Clamp(float value) const;
};

}  // namespace Varnox
