/*
 * Implements the handles as thin front ends to the engine's slots. Most setters first resolve
 * index and generation through Slot and, when the tween is dead, just return a copy of the handle,
 * so chained calls need no checks. Timing and mode settings go straight into the hot TweenCore,
 * callbacks into the cold part, and kills and timeline additions are passed to the engine with the
 * generation. The shared controls are templates whose bodies exist only here, instantiated for
 * Tween and Sequence.
 */
#include "engine/tween/tween.h"

#include "engine/tween/internal/tween_slot.h"
#include "engine/tween/tween_engine.h"

namespace engine {

using namespace tween_detail;

const char* TweenStateName(TweenState state) {
  switch (state) {
    case TweenState::Delayed: return "Delayed";
    case TweenState::Playing: return "Playing";
    case TweenState::Paused: return "Paused";
    case TweenState::Completed: return "Completed";
    case TweenState::Killed: return "Killed";
  }
  return "Unknown";
}

template <class Self>
TweenCore* TweenControls<Self>::Slot() const {
  return m_Engine ? m_Engine->Resolve(m_Index, m_Generation) : nullptr;
}

template <class Self>
Self TweenControls<Self>::SetDelay(float seconds) const {
  if (TweenCore* c = Slot()) {
    // A started tween is already past its delay, and a child's delay is part of the length its
    // sequence item holds, so neither may change now.
    if (c->flags & (kStarted | kNested)) return Me();
    c->delay = SanitizeSeconds(seconds);
    // A paused tween stays paused, and Play works out the state from the new delay. Otherwise,
    // with 0.1 s on the clock, a delay of 0.2 gives Delayed and one of 0.05 gives Playing.
    if (c->state != TweenState::Paused) {
      c->state = c->time < c->delay ? TweenState::Delayed : TweenState::Playing;
    }
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::SetLoops(int loops, LoopType type) const {
  if (TweenCore* c = Slot()) {
    if (c->flags & kNested) return Me();
    c->loops = SanitizeLoops(loops);
    // The loop type is replaced on every call: SetLoops(3) after a Yoyo setting goes back to
    // Restart, the default argument.
    c->flags = type == LoopType::Yoyo ? (c->flags | kYoyo) : (c->flags & ~kYoyo);
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::SetUpdate(bool unscaled) const {
  if (TweenCore* c = Slot()) {
    if (c->flags & kNested) return Me();
    c->flags = unscaled ? (c->flags | kUnscaled) : (c->flags & ~kUnscaled);
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::SetTarget(const void* target) const {
  if (Slot()) {
    m_Engine->SetSlotTarget(m_Index, target);
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::OnStart(std::function<void()> fn) const {
  if (Slot()) {
    m_Engine->ReplaceCallback(m_Engine->ColdAt(m_Index).onStart, std::move(fn));
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::OnUpdate(std::function<void()> fn) const {
  if (TweenCore* c = Slot()) {
    // The flag has to be worked out before std::move empties `fn`. It mirrors whether a callback
    // is set, because the hot loop looks at the flag and not at the cold part.
    c->flags = fn ? (c->flags | kHasOnUpdate) : (c->flags & ~kHasOnUpdate);
    m_Engine->ReplaceCallback(m_Engine->ColdAt(m_Index).onUpdate, std::move(fn));
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::OnComplete(std::function<void()> fn) const {
  if (Slot()) {
    m_Engine->ReplaceCallback(m_Engine->ColdAt(m_Index).onComplete, std::move(fn));
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::OnKill(std::function<void()> fn) const {
  if (Slot()) {
    m_Engine->ReplaceCallback(m_Engine->ColdAt(m_Index).onKill, std::move(fn));
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::Pause() const {
  if (TweenCore* c = Slot()) {
    if (!(c->flags & kNested) && c->state != TweenState::Paused) c->state = TweenState::Paused;
  }
  return Me();
}

template <class Self>
Self TweenControls<Self>::Play() const {
  if (TweenCore* c = Slot()) {
    if (c->state != TweenState::Paused) return Me();
    // Pausing does not record the earlier state, so it is derived again: paused 0.1 s into a 0.3 s
    // delay gives Delayed, while a started tween goes to Playing whatever its delay.
    const bool waiting = !(c->flags & kStarted) && c->time < c->delay;
    c->state = waiting ? TweenState::Delayed : TweenState::Playing;
  }
  return Me();
}

template <class Self>
void TweenControls<Self>::Kill(bool complete) const {
  if (m_Engine) m_Engine->KillFromHandle(m_Index, m_Generation, complete);
}

template <class Self>
void TweenControls<Self>::Complete() const {
  if (m_Engine) m_Engine->KillFromHandle(m_Index, m_Generation, true);
}

template <class Self>
bool TweenControls<Self>::IsActive() const {
  return m_Engine && m_Engine->Resolve(m_Index, m_Generation) != nullptr;
}

template <class Self>
bool TweenControls<Self>::IsPlaying() const {
  const TweenState state = State();
  return state == TweenState::Delayed || state == TweenState::Playing;
}

template <class Self>
TweenState TweenControls<Self>::State() const {
  return m_Engine ? m_Engine->StateOf(m_Index, m_Generation) : TweenState::Killed;
}

template <class Self>
const void* TweenControls<Self>::Target() const {
  // ColdAt takes only the index, so without the IsActive check an old handle could read the target
  // of a newer tween in the same slot.
  return IsActive() ? m_Engine->ColdAt(m_Index).target : nullptr;
}

template <class Self>
float TweenControls<Self>::Duration() const {
  const TweenCore* c = m_Engine ? m_Engine->Resolve(m_Index, m_Generation) : nullptr;
  return c ? c->duration : 0.0f;
}

// The header declares these instantiations extern, so other files link against the ones made here.
// A further Self type would need its own line.
template class TweenControls<Tween>;
template class TweenControls<Sequence>;

Tween Tween::SetEase(Ease ease) const {
  if (TweenCore* c = Slot()) {
    // Unlike the delay, the ease may change in mid-run, and progress can then jump: at t = 0.5,
    // going from Linear to InQuad takes it from 0.5 to 0.25.
    c->ease = ease;
  }
  return Me();
}

Tween Tween::SetRelative(bool relative) const {
  if (TweenCore* c = Slot()) {
    // `to` holds an offset only until the start, so switching the flag later would misread a value
    // that is already absolute.
    if (c->flags & kStarted) return Me();
    c->flags = relative ? (c->flags | kRelative) : (c->flags & ~kRelative);
  }
  return Me();
}

Sequence Sequence::Append(Tween tween) const {
  if (TweenCore* c = Slot()) {
    m_Engine->AddChild(m_Index, m_Generation, tween, c->duration);
  }
  return Me();
}

Sequence Sequence::Join(Tween tween) const {
  if (Slot()) {
    // lastInsertAt begins at 0, so a Join on an empty sequence places its child at the start of
    // the timeline.
    m_Engine->AddChild(m_Index, m_Generation, tween, m_Engine->ColdAt(m_Index).sequence->lastInsertAt);
  }
  return Me();
}

Sequence Sequence::Insert(float seconds, Tween tween) const {
  if (Slot()) {
    m_Engine->AddChild(m_Index, m_Generation, tween, seconds);
  }
  return Me();
}

Sequence Sequence::AppendInterval(float seconds) const {
  if (TweenCore* c = Slot()) {
    // An interval adds no item and leaves lastInsertAt alone. On a 1 s timeline, an interval of
    // 0.5 makes the next Append start at 1.5, while a Join still lines up with the item added
    // last.
    c->duration += SanitizeSeconds(seconds);
  }
  return Me();
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const {
  if (TweenCore* c = Slot()) {
    m_Engine->AddCallback(m_Index, m_Generation, c->duration, std::move(fn));
  }
  return Me();
}

Sequence Sequence::InsertCallback(float seconds, std::function<void()> fn) const {
  if (Slot()) {
    m_Engine->AddCallback(m_Index, m_Generation, seconds, std::move(fn));
  }
  return Me();
}

}  // namespace engine
