#pragma once
// Internal storage of the tween engine: one slot per tween or sequence. Only the tween engine
// and the handles include this.
//
// A slot is split in two: the hot part, read by every Update, and the cold part (callbacks,
// target, sequence timeline), read only when something happens. Slots live in fixed-size
// chunks that never move, so a callback that creates tweens (growing the pool) never moves the
// std::function that is running it.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "engine/tween/tween_types.h"

namespace engine::tween_detail {

enum SlotFlag : uint8_t {
  kStarted = 1 << 0,      // the start value has been read
  kUnscaled = 1 << 1,     // runs on real time
  kYoyo = 1 << 2,         // LoopType::Yoyo
  kRelative = 1 << 3,     // `to` holds an offset until the start
  kNested = 1 << 4,       // a child of a sequence: not advanced on its own
  kHasOnUpdate = 1 << 5,  // spares the hot loop a look at the cold part
  kSequence = 1 << 6,     // the slot is a sequence, not a value tween
};

inline constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

// Durations, delays and steps: negative or non-finite values count as 0.
inline float SanitizeSeconds(float seconds) {
  return seconds > 0.0f && seconds <= 3.0e38f ? seconds : 0.0f;
}
// Loop counts: any negative value means endless; 0 plays once.
inline int32_t SanitizeLoops(int loops) { return loops < 0 ? -1 : (loops == 0 ? 1 : loops); }

struct TweenCore {
  glm::vec4 from{0.0f};  // start value (read when the tween starts)
  glm::vec4 to{0.0f};    // end value
  Setter set;
  float time = 0.0f;      // seconds on its own clock since creation, delay included
  float delay = 0.0f;     // seconds
  float duration = 0.0f;  // seconds of one cycle (a sequence: its timeline)
  float rate = 0.0f;      // 1 / duration for tweens (0 when the duration is 0)
  int32_t loops = 1;      // cycles; -1 endless
  TweenState state = TweenState::Killed;
  Ease ease = Ease::Linear;
  uint8_t flags = 0;
};

// One entry on a sequence's timeline: a child tween or a callback.
struct SequenceItem {
  float at = 0.0f;      // start on the timeline, seconds
  float length = 0.0f;  // child: delay + duration x loops; callback: 0
  uint32_t child = kNoSlot;
  uint32_t childGeneration = 0;
  std::function<void()> callback;  // set for a callback entry
};

struct SequenceData {
  // A deque: appending from inside a running callback entry never moves that entry.
  std::deque<SequenceItem> items;
  float lastInsertAt = 0.0f;  // where Join places the next child
  float playhead = 0.0f;      // timeline position last rendered, seconds in [0, duration]
  int32_t cycle = 0;          // loop cycle the playhead is in
  bool fresh = true;          // nothing rendered in this cycle yet: entries at the playhead count
};

struct TweenCold {
  uint32_t generation = 1;  // bumped when the slot's tween dies; handles compare against it
  uint32_t owner = kNoSlot;  // the sequence holding this tween
  uint64_t birth = 0;        // creation serial: bulk kills spare tweens their callbacks create
  const void* target = nullptr;
  Getter get;
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  std::function<void()> onKill;
  std::unique_ptr<SequenceData> sequence;
};

// Value at `f` seconds after the delay, once the start value is known.
[[nodiscard]] glm::vec4 TweenValueAt(const TweenCore& core, float f);
// Value at the end of the last cycle (endless loops: of the cycle the tween is in).
[[nodiscard]] glm::vec4 TweenFinalValue(const TweenCore& core);

inline constexpr uint32_t kChunkShift = 8;
inline constexpr uint32_t kChunkSize = 1u << kChunkShift;

struct TweenChunk {
  std::array<TweenCore, kChunkSize> core;
  std::array<TweenCold, kChunkSize> cold;
};

}  // namespace engine::tween_detail
