#pragma once
// Handles to tweens and sequences living in a TweenEngine.
//
// A handle is a generation-checked id (16 bytes, copy freely). Once its tween is completed or
// killed the handle is inert: queries answer "not active" / Killed and every other call does
// nothing, even after the engine reuses the slot for a new tween. A default-constructed handle
// is inert. Handles must not outlive their engine.
//
// Setters chain and return a copy of the handle:
//   Tween t = engine.To(get, set, 1.0f, 0.3f).SetEase(Ease::OutBack).SetDelay(0.2f);
#include <cstdint>
#include <functional>

#include "engine/tween/tween_types.h"

namespace engine {

class TweenEngine;
namespace tween_detail {
struct TweenCore;
}

// The controls that tweens and sequences share. Self is Tween or Sequence.
template <class Self>
class TweenControls {
 public:
  // Seconds before the tween starts. Applies only before it has started.
  Self SetDelay(float seconds) const;
  // loops = number of cycles (-1 endless, 0 counts as 1). Ignored for tweens inside a sequence.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const;
  // true: advances with real (unscaled) time. Ignored inside a sequence (it follows the sequence).
  Self SetUpdate(bool unscaled) const;
  Self SetTarget(const void* target) const;
  Self OnStart(std::function<void()> fn) const;
  Self OnUpdate(std::function<void()> fn) const;
  Self OnComplete(std::function<void()> fn) const;
  Self OnKill(std::function<void()> fn) const;
  // Stops advancing where it stands / resumes. Ignored for tweens inside a sequence.
  Self Pause() const;
  Self Play() const;
  // Kills it; with complete = true it first jumps to its end value and fires OnComplete.
  // OnKill always fires. A killed sequence kills its children.
  void Kill(bool complete = false) const;
  // Jumps to the end and completes: the end of the last cycle, or for an endless loop the end
  // of the cycle it is in. Fires OnUpdate, OnComplete and OnKill.
  void Complete() const;

  // Alive: not yet completed or killed (paused tweens are active).
  [[nodiscard]] bool IsActive() const;
  // Active and not paused (a delayed tween is playing its delay).
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] TweenState State() const;
  [[nodiscard]] const void* Target() const;
  // Seconds of one cycle, without the delay (a sequence: its timeline so far). 0 when inert.
  [[nodiscard]] float Duration() const;

  friend bool operator==(const TweenControls& a, const TweenControls& b) {
    return a.m_Engine == b.m_Engine && a.m_Index == b.m_Index && a.m_Generation == b.m_Generation;
  }

 protected:
  TweenControls() = default;
  TweenControls(TweenEngine* engine, uint32_t index, uint32_t generation)
      : m_Engine(engine), m_Index(index), m_Generation(generation) {}
  [[nodiscard]] Self Me() const { return static_cast<const Self&>(*this); }
  // The slot while the tween is alive, else null (then every control does nothing).
  [[nodiscard]] tween_detail::TweenCore* Slot() const;

  TweenEngine* m_Engine = nullptr;
  uint32_t m_Index = 0;
  uint32_t m_Generation = 0;
};

class Tween : public TweenControls<Tween> {
 public:
  Tween() = default;
  Tween SetEase(Ease ease) const;
  // The end value becomes an offset from the start value read when the tween starts.
  // Applies only before it has started.
  Tween SetRelative(bool relative = true) const;

 private:
  friend class TweenEngine;
  friend class Sequence;
  Tween(TweenEngine* engine, uint32_t index, uint32_t generation)
      : TweenControls(engine, index, generation) {}
};

// A timeline of tweens and callbacks, created by TweenEngine::CreateSequence. Children are
// driven by the sequence's clock only: their own pause, loop and update-type settings are
// ignored once added, so set a child's duration, delay and loops before adding it. A child
// reads its start value when the timeline first reaches it, so chained moves of one property
// follow on from each other. Callbacks fire when the playhead passes their time (in both
// directions for Yoyo loops). A tween can be in one sequence only; sequences do not nest.
class Sequence : public TweenControls<Sequence> {
 public:
  Sequence() = default;
  // At the end of the timeline.
  Sequence Append(Tween tween) const;
  // At the start time of the tween or callback added last.
  Sequence Join(Tween tween) const;
  // At `seconds` on the timeline (may lie beyond its end: the timeline grows).
  Sequence Insert(float seconds, Tween tween) const;
  Sequence AppendInterval(float seconds) const;
  Sequence AppendCallback(std::function<void()> fn) const;
  Sequence InsertCallback(float seconds, std::function<void()> fn) const;

 private:
  friend class TweenEngine;
  Sequence(TweenEngine* engine, uint32_t index, uint32_t generation)
      : TweenControls(engine, index, generation) {}
};

extern template class TweenControls<Tween>;
extern template class TweenControls<Sequence>;

}  // namespace engine
