#pragma once
// Value types, states and creation settings shared by tweens, sequences and the tween engine.
#include <glm/glm.hpp>

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/tween/ease.h"

namespace engine {

// Lifecycle of a tween or a sequence. Delayed and Playing advance on Update; Paused waits for
// Play(). Completed is seen only inside the OnUpdate/OnComplete of the final step; then the
// tween is Killed, which is terminal: every inert handle reports Killed.
enum class TweenState : uint8_t {
  Delayed,    // waiting out its start delay; the start value has not been read yet
  Playing,
  Paused,     // Play() resumes it where it stood (Delayed again if the delay is not over)
  Completed,  // reached its end (or was completed); its end callbacks are running
  Killed,
};

[[nodiscard]] const char* TweenStateName(TweenState state);

// How a tween with several loops repeats: Restart jumps back to the start value for every
// cycle; Yoyo runs every other cycle backwards (start -> end -> start ...).
enum class LoopType : uint8_t { Restart, Yoyo };

// Settings given at creation, all optional. Every field can also be set later through the
// handle, before the tween starts (delay) or at any time (the rest).
//   engine.To(get, set, 1.0f, 0.5f, {.ease = Ease::Linear, .loops = -1, .loopType = LoopType::Yoyo});
struct TweenOptions {
  std::optional<Ease> ease{};    // empty: the engine's DefaultEase() at creation (tweens only)
  float delay = 0.0f;            // seconds on the tween's own clock before it starts
  int loops = 1;                 // number of cycles; -1 = endless; 0 counts as 1
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;         // true: runs on real time, unaffected by the time scale
  bool relative = false;         // true: the end value is an offset added to the start value
  bool paused = false;           // true: created paused; Play() starts it
  const void* target = nullptr;  // identity for TweenEngine::Kill(target) / IsTweening(target)
  // ({} on every field keeps -Wextra quiet about designated initializers that leave some out.)
  std::function<void()> onStart{};     // once, when the delay is over and the start value is read
  std::function<void()> onUpdate{};    // after every step that set a value
  std::function<void()> onComplete{};  // once, when the last cycle ends (not for endless loops)
  std::function<void()> onKill{};      // once, when the tween dies, completed or not
};

// The kinds of value a tween interpolates.
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, glm::vec2> ||
                     std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4>;

namespace tween_detail {

// Every tween stores its values as vec4 (unused components stay 0), so one engine loop serves
// all value kinds.
using Getter = std::function<glm::vec4()>;
using Setter = std::function<void(const glm::vec4&)>;

inline glm::vec4 ToVec4(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
inline glm::vec4 ToVec4(const glm::vec2& v) { return {v.x, v.y, 0.0f, 0.0f}; }
inline glm::vec4 ToVec4(const glm::vec3& v) { return {v.x, v.y, v.z, 0.0f}; }
inline glm::vec4 ToVec4(const glm::vec4& v) { return v; }

template <TweenValue T>
T FromVec4(const glm::vec4& v) {
  if constexpr (std::same_as<T, float>) {
    return v.x;
  } else if constexpr (std::same_as<T, glm::vec2>) {
    return {v.x, v.y};
  } else if constexpr (std::same_as<T, glm::vec3>) {
    return {v.x, v.y, v.z};
  } else {
    return v;
  }
}

}  // namespace tween_detail
}  // namespace engine
