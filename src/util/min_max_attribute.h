#pragma once
// Field metadata: declares the range a serialized float field may take, for editing tools.
// No field of the game carries it yet; it has no effect while the game runs.
namespace Varnox {

struct MinMaxAttribute {
  float Min = 0.0f;
  float Max = 0.0f;
  bool IsInt = false;  // true when built from integers

  constexpr MinMaxAttribute(float min, float max) : Min(min), Max(max) {}
  constexpr MinMaxAttribute(int min, int max) : Min(static_cast<float>(min)), Max(static_cast<float>(max)), IsInt(true) {}
};

}  // namespace Varnox
