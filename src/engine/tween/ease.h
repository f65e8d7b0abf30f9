#pragma once
// Easing curves: map a tween's normalised time t in [0, 1] to its progress. Every curve gives
// exactly 0 at t = 0 and exactly 1 at t = 1; the Back curves leave [0, 1] in between
// (OutBack overshoots the end by about 10 % and settles).
#include <cmath>
#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InBack,
  OutBack,
  InOutBack,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBack) + 1;

// The ease a tween gets when none is asked for (TweenEngine::SetDefaultEase changes it per
// engine). In-out quad: smooth at both ends, so endless back-and-forth pulses do not snap at the
// turning points, and cheap enough for tens of thousands of tweens per frame.
inline constexpr Ease kDefaultEase = Ease::InOutQuad;

[[nodiscard]] const char* EaseName(Ease ease);

// Inline because the tween engine evaluates it once per live tween per frame.
[[nodiscard]] inline float EaseValue(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // also maps NaN to the start
  if (t >= 1.0f) return 1.0f;
  constexpr float kPi = 3.14159265358979f;
  constexpr float kBack = 1.70158f;         // overshoot of the Back curves
  constexpr float kBackInOut = kBack * 1.525f;
  const float u = 1.0f - t;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(t * kPi);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - u * u;
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - u * u * u;
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - u * u * u * u;
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
    case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: return 1.0f - u * u * ((kBack + 1.0f) * u - kBack);
    case Ease::InOutBack: {
      const float a = 2.0f * t;
      const float b = 2.0f * u;
      return t < 0.5f ? 0.5f * a * a * ((kBackInOut + 1.0f) * a - kBackInOut)
                      : 1.0f - 0.5f * b * b * ((kBackInOut + 1.0f) * b - kBackInOut);
    }
  }
  return t;
}

}  // namespace engine
