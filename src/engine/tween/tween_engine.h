#pragma once
// The tween engine: animates values through a getter and a setter.
//
//   float alpha = 0.0f;
//   engine.To([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.5f)
//       .SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).SetTarget(&alpha);
//
// Contracts:
// * Main thread only. The engine owner calls Update once per frame; every callback (getter,
//   setter, OnStart/OnUpdate/OnComplete/OnKill, sequence callbacks) runs inside Update or inside
//   the Kill/Complete call that caused it.
// * The start value is read with the getter when the tween starts, after its delay, so a tween
//   started later reads the value of that moment.
// * Tweens advance in creation order. A tween created during Update (from a callback) first
//   advances on the next Update. A tween killed during Update is not advanced again, whatever
//   its place in the order.
// * Killing is always safe, from any callback, for any tween including the caller's own. The
//   engine reclaims a dead tween's slot (and destroys its callbacks) at the end of the next
//   Update, never while a callback may still be running.
// * Update allocates nothing once the pool has grown to its working size; creating tweens may
//   allocate (pool growth, std::function captures larger than two pointers).
// * The engine knows nothing of the objects it animates: when an object dies, kill its tweens
//   (Kill(target)) or have the setter check that the object is alive.
#include <cstddef>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/tween/tween_types.h"

namespace engine {

namespace tween_detail {
struct TweenChunk;
struct TweenCore;
struct TweenCold;
struct SequenceItem;
}  // namespace tween_detail

class TweenEngine {
 public:
  TweenEngine();
  ~TweenEngine();  // fires no callbacks
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Tweens the value behind getter/setter from its value at the start to endValue over
  // `duration` seconds. The value type (float, glm::vec2, vec3, vec4) is the getter's return
  // type. The getter runs once, at the start; the setter on every step.
  template <class G, class S, class T = std::remove_cvref_t<std::invoke_result_t<G&>>>
    requires TweenValue<T> && std::invocable<S&, T>
  Tween To(G&& getter, S&& setter, std::type_identity_t<T> endValue, float duration,
           TweenOptions options = {}) {
    return CreateTween(
        tween_detail::ToVec4(endValue),
        [g = std::forward<G>(getter)]() mutable { return tween_detail::ToVec4(T(g())); },
        [s = std::forward<S>(setter)](const glm::vec4& v) mutable {
          s(tween_detail::FromVec4<T>(v));
        },
        duration, std::move(options));
  }

  // An empty timeline; add children through the handle. Of the options, the delay, loops,
  // update type, paused flag, target and callbacks apply (ease and relative do not).
  Sequence CreateSequence(TweenOptions options = {});

  // Advances every live tween by its own kind of time: scaled seconds (the default) or
  // unscaled (real) seconds. Negative or non-finite steps count as 0. Calling it from inside
  // a tween callback is refused with a logged error.
  void Update(float scaledDt, float unscaledDt);

  // Kills every live tween and sequence with this target (a null target matches nothing);
  // with complete = true each first jumps to its end and fires OnComplete. Returns how many.
  // Tweens that the callbacks of this call create survive it. Cost: one pass over the pool, or a
  // hash look-up when no slot holds a target of the same hash (inline: the sweep asks for every
  // object and component it destroys, and almost none has a tween).
  int Kill(const void* target, bool complete = false) { return MayTarget(target) ? KillTarget(target, complete) : 0; }
  // Kills every top-level tween and sequence alive when called (creation order).
  void KillAll(bool complete = false);

  // True when a live tween or sequence (delayed, playing or paused; inside a sequence too)
  // has this target; with playingOnly, paused ones do not count. Cost: one pass over the pool.
  [[nodiscard]] bool IsTweening(const void* target, bool playingOnly = false) const {
    return MayTarget(target) && IsTweeningTarget(target, playingOnly);
  }

  // Live tweens and sequences, sequence children included.
  [[nodiscard]] size_t ActiveCount() const { return m_ActiveCount; }
  // Slots allocated so far (live, dead awaiting reclaim, and free).
  [[nodiscard]] size_t Capacity() const { return m_SlotCount; }
  // Grows the pool so that `count` tweens can be created without allocating slots.
  void Reserve(size_t count);

  // The ease given to tweens created from now on without one. Starts as kDefaultEase.
  void SetDefaultEase(Ease ease) { m_DefaultEase = ease; }
  [[nodiscard]] Ease DefaultEase() const { return m_DefaultEase; }

 private:
  template <class>
  friend class TweenControls;
  friend class Tween;
  friend class Sequence;

  using Core = tween_detail::TweenCore;
  using Cold = tween_detail::TweenCold;

  Tween CreateTween(const glm::vec4& end, tween_detail::Getter getter, tween_detail::Setter setter,
                    float duration, TweenOptions&& options);
  uint32_t CreateSlot(float duration, TweenOptions& options, uint8_t flags);
  uint32_t AcquireSlot();
  void ReleaseSlot(uint32_t index);
  void Reclaim();

  [[nodiscard]] Core& CoreAt(uint32_t index) const;
  [[nodiscard]] Cold& ColdAt(uint32_t index) const;
  // The slot of a handle whose tween is still alive (not completed, not killed), else null.
  [[nodiscard]] Core* Resolve(uint32_t index, uint32_t generation) const;
  [[nodiscard]] bool Alive(uint32_t index) const;

  // Value tweens.
  void StepTween(uint32_t index, Core& core, float f);
  void StepTweenSlow(uint32_t index, Core& core, float f);
  bool StartSlot(uint32_t index);
  void FinishTween(uint32_t index);

  // Sequences (tween_sequence.cpp).
  void StepSequence(uint32_t index, Core& core, float dt);
  bool MoveSequence(uint32_t index, float position, bool stopAtCycleEnd);
  void RenderSegment(uint32_t index, float from, float to, bool inclusive);
  void RenderChildren(uint32_t index, float from, float to, bool inclusive);
  void MoveChild(uint32_t child, float local, bool fireComplete);
  void RewindChildren(uint32_t index);
  void CompleteSequence(uint32_t index);
  void FinishSequence(uint32_t index);
  void AddChild(uint32_t sequence, uint32_t generation, Tween child, float at);
  void AddCallback(uint32_t sequence, uint32_t generation, float at, std::function<void()> fn);

  // Endings shared by both kinds.
  void KillSlot(uint32_t index, bool complete);
  void CompleteSlot(uint32_t index);
  void Retire(uint32_t index);
  void FireUpdate(uint32_t index);
  [[nodiscard]] bool ChildAlive(const tween_detail::SequenceItem& item) const;
  [[nodiscard]] TweenState StateOf(uint32_t index, uint32_t generation) const;
  // Handle entry points that may run callbacks.
  void KillFromHandle(uint32_t index, uint32_t generation, bool complete);
  void SetSlotTarget(uint32_t index, const void* target);
  // Swaps a callback; the old one may be running right now, so it is kept until Reclaim.
  void ReplaceCallback(std::function<void()>& slot, std::function<void()> fn);

  std::vector<std::unique_ptr<tween_detail::TweenChunk>> m_Chunks;
  uint32_t m_SlotCount = 0;             // slots handed out so far
  std::vector<uint32_t> m_Free;         // reclaimed slots, reused last-in first-out
  std::vector<uint32_t> m_Live;         // top-level tweens and sequences in creation order
  std::vector<uint32_t> m_Dead;         // killed, awaiting reclaim at the end of Update
  std::vector<std::function<void()>> m_Retired;  // replaced callbacks, freed with the dead
  size_t m_ActiveCount = 0;
  uint64_t m_Births = 0;                // creation serial of the next tween
  int m_Busy = 0;                       // > 0 while Update or a Kill/Complete runs callbacks
  bool m_LiveDirty = false;             // m_Live holds dead or nested entries
  Ease m_DefaultEase = kDefaultEase;
  // Slots holding each target, counted by a hash of the target: a Kill or a query by a target
  // no slot holds (every object and component a sweep destroys) answers without a scan.
  static constexpr size_t kTargetBuckets = 1024;
  [[nodiscard]] static size_t TargetBucket(const void* target) {
    const auto bits = reinterpret_cast<uintptr_t>(target) >> 4;
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 54) & (kTargetBuckets - 1);
  }
  // False when no slot can hold `target` (null matches nothing).
  [[nodiscard]] bool MayTarget(const void* target) const {
    return target != nullptr && m_TargetCounts[TargetBucket(target)] != 0;
  }
  int KillTarget(const void* target, bool complete);
  [[nodiscard]] bool IsTweeningTarget(const void* target, bool playingOnly) const;
  std::array<uint32_t, kTargetBuckets> m_TargetCounts{};
};

// Shorthand for float tweens (accepts an int end value).
template <class G, class S>
Tween TweenFloat(TweenEngine& engine, G&& getter, S&& setter, float endValue, float duration) {
  return engine.To(std::forward<G>(getter), std::forward<S>(setter), endValue, duration);
}

}  // namespace engine
