// The sequence timeline of the tween engine.
//
// A sequence's playhead moves over [0, duration]; every Update renders the segment it moved
// over: children touched by the segment are set to their value at the new playhead, callbacks
// inside the segment fire. Forward segments walk the entries in the order they were added,
// backward ones (Yoyo cycles) in reverse. A Restart cycle first rewinds the children to their
// start values, last added first, so chained moves of one property end at the first start.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/tween/internal/tween_slot.h"
#include "engine/tween/tween_engine.h"

namespace engine {

using namespace tween_detail;

namespace {
// Bounds the work of one step when a very short cycle meets a long step; the rest of the step
// is dropped rather than stalling the frame.
constexpr int kMaxWrapsPerStep = 1000;
}  // namespace

void TweenEngine::StepSequence(uint32_t index, TweenCore& c, float dt) {
  c.time += dt;
  const float f = c.time - c.delay;
  if (f < 0.0f) return;
  if (!(c.flags & kStarted)) {
    StartSlot(index);
    if (c.state != TweenState::Playing) return;
  }
  const bool ended = MoveSequence(index, f, false);
  if (c.state != TweenState::Playing) return;  // paused or killed by a callback on the way
  if (ended) {
    FinishSequence(index);
  } else {
    FireUpdate(index);
  }
}

// Moves the playhead to `position` seconds after the delay (loops unrolled). Returns true when
// the last cycle has ended (or, with stopAtCycleEnd, the current cycle).
bool TweenEngine::MoveSequence(uint32_t index, float position, bool stopAtCycleEnd) {
  TweenCore& c = CoreAt(index);
  SequenceData& s = *ColdAt(index).sequence;
  const bool finite = c.loops > 0;
  const bool yoyo = (c.flags & kYoyo) != 0;
  if (c.duration <= 0.0f) {  // only zero-length entries: every step is a whole pass
    RenderSegment(index, 0.0f, 0.0f, true);
    return finite || stopAtCycleEnd;
  }
  for (int wraps = 0;; ++wraps) {
    const float d = c.duration;  // re-read: a callback may have lengthened the timeline
    const float cycleStart = static_cast<float>(s.cycle) * d;
    const float cycleEnd = static_cast<float>(s.cycle + 1) * d;
    const float local = std::clamp(position - cycleStart, 0.0f, d);
    const float head = (yoyo && (s.cycle & 1)) ? d - local : local;
    const float from = s.playhead;
    const bool inclusive = s.fresh;
    s.playhead = head;
    s.fresh = false;
    RenderSegment(index, from, head, inclusive);
    if (!Alive(index)) return false;
    if (position < cycleEnd) return false;
    if ((finite && s.cycle + 1 >= c.loops) || stopAtCycleEnd) return true;
    ++s.cycle;
    if (!yoyo) {
      s.playhead = 0.0f;
      s.fresh = true;
      RewindChildren(index);
      if (!Alive(index)) return false;
    }
    if (!finite && s.cycle >= 2) {  // keep the clock small; two cycles keep the Yoyo direction
      s.cycle -= 2;
      c.time -= 2.0f * d;
      position -= 2.0f * d;
    }
    if (wraps + 1 >= kMaxWrapsPerStep) {
      c.time = c.delay + static_cast<float>(s.cycle) * d;
      return false;
    }
  }
}

namespace {
// Whether the playhead moving from `from` to `to` passes time `at`. inclusive: `from` itself
// has not been rendered yet (start of a cycle).
bool Crosses(float at, float from, float to, bool inclusive) {
  if (to >= from) return (inclusive ? from <= at : from < at) && at <= to;
  return to <= at && at < from;
}
}  // namespace

// Callbacks split the segment, so that each one runs with every child at the callback's own
// time, and callbacks and completions come in timeline order even in one long step.
void TweenEngine::RenderSegment(uint32_t index, float from, float to, bool inclusive) {
  const SequenceData& s = *ColdAt(index).sequence;
  const size_t count = s.items.size();  // entries added by callbacks wait for the next step
  const bool forward = to >= from;
  for (;;) {
    bool found = false;
    float stop = to;
    for (size_t n = 0; n < count; ++n) {
      const SequenceItem& item = s.items[n];
      if (item.child != kNoSlot || !Crosses(item.at, from, to, inclusive)) continue;
      if (!found || (forward ? item.at < stop : item.at > stop)) stop = item.at;
      found = true;
    }
    RenderChildren(index, from, stop, inclusive);
    if (!found || !Alive(index)) return;
    for (size_t n = 0; n < count; ++n) {
      const SequenceItem& item = s.items[forward ? n : count - 1 - n];
      if (item.child != kNoSlot || item.at != stop || !Crosses(item.at, from, to, inclusive)) continue;
      if (item.callback) item.callback();
      if (!Alive(index)) return;
    }
    from = stop;
    inclusive = false;
  }
}

void TweenEngine::RenderChildren(uint32_t index, float from, float to, bool inclusive) {
  const SequenceData& s = *ColdAt(index).sequence;
  const size_t count = s.items.size();
  const bool forward = to >= from;
  for (size_t n = 0; n < count; ++n) {
    const SequenceItem& item = s.items[forward ? n : count - 1 - n];
    if (!ChildAlive(item)) continue;
    const float end = item.at + item.length;
    if (forward) {
      const bool ahead = inclusive ? from <= end : from < end;
      if (to >= item.at && ahead) MoveChild(item.child, std::min(to - item.at, item.length), to >= end);
    } else if (from > item.at && to < end) {
      MoveChild(item.child, std::max(to - item.at, 0.0f), false);
    }
    if (!Alive(index)) return;
  }
}

// Sets a child to its value `local` seconds into its own span (delay included). atEnd: the
// playhead reached the end of the span moving forward, so the child completes this cycle.
void TweenEngine::MoveChild(uint32_t child, float local, bool atEnd) {
  TweenCore& c = CoreAt(child);
  const float f = local - c.delay;
  if (f < 0.0f && !atEnd) {
    if (c.flags & kStarted) {  // moved back into its delay: show the start value
      const glm::vec4 start = c.from;
      c.set(start);
      if (Alive(child)) FireUpdate(child);
    }
    return;
  }
  if (!(c.flags & kStarted) && !StartSlot(child)) return;
  c.set(atEnd ? TweenFinalValue(c) : TweenValueAt(c, f));
  if (!Alive(child)) return;
  FireUpdate(child);
  if (!atEnd || !Alive(child)) return;
  TweenCold& k = ColdAt(child);
  if (k.onComplete) k.onComplete();
}

void TweenEngine::RewindChildren(uint32_t index) {
  SequenceData& s = *ColdAt(index).sequence;
  for (size_t n = s.items.size(); n-- > 0;) {
    const SequenceItem& item = s.items[n];
    if (!ChildAlive(item)) continue;
    TweenCore& c = CoreAt(item.child);
    if (c.flags & kStarted) {
      const glm::vec4 start = c.from;
      c.set(start);
    }
    if (!Alive(index)) return;
  }
}

void TweenEngine::CompleteSequence(uint32_t index) {
  TweenCore& c = CoreAt(index);
  if (!(c.flags & kStarted) && !StartSlot(index)) return;
  const SequenceData& s = *ColdAt(index).sequence;
  const bool finite = c.loops > 0;
  const float end = static_cast<float>(finite ? c.loops : s.cycle + 1) * c.duration;
  MoveSequence(index, end, !finite);
  if (Alive(index)) FinishSequence(index);
}

void TweenEngine::FinishSequence(uint32_t index) {
  CoreAt(index).state = TweenState::Completed;
  FireUpdate(index);
  TweenCold& k = ColdAt(index);
  if (k.onComplete) k.onComplete();
  Retire(index);
}

void TweenEngine::AddChild(uint32_t sequence, uint32_t generation, Tween child, float at) {
  TweenCore* seq = Resolve(sequence, generation);
  if (seq == nullptr) return;
  TweenCore* c = child.m_Engine == this ? Resolve(child.m_Index, child.m_Generation) : nullptr;
  if (c == nullptr) {
    Log::Error("Sequence: the tween to add is not alive in this engine; nothing added");
    return;
  }
  if (c->flags & kNested) {
    Log::Error("Sequence: the tween to add is already in a sequence; nothing added");
    return;
  }
  if (c->loops < 0) {
    Log::Error("Sequence: a tween in a sequence cannot loop endlessly; it plays once");
    c->loops = 1;
  }
  // The sequence owns its clock from now on: start over, read the start value when reached.
  c->flags = static_cast<uint8_t>((c->flags | kNested) & ~kStarted);
  c->time = 0.0f;
  c->state = c->delay > 0.0f ? TweenState::Delayed : TweenState::Playing;
  ColdAt(child.m_Index).owner = sequence;
  m_LiveDirty = true;
  at = SanitizeSeconds(at);
  const float length = c->delay + c->duration * static_cast<float>(c->loops);
  SequenceData& s = *ColdAt(sequence).sequence;
  s.items.push_back({at, length, child.m_Index, child.m_Generation, {}});
  s.lastInsertAt = at;
  seq->duration = std::max(seq->duration, at + length);
}

void TweenEngine::AddCallback(uint32_t sequence, uint32_t generation, float at,
                              std::function<void()> fn) {
  TweenCore* seq = Resolve(sequence, generation);
  if (seq == nullptr || !fn) return;
  at = SanitizeSeconds(at);
  SequenceData& s = *ColdAt(sequence).sequence;
  s.items.push_back({at, 0.0f, kNoSlot, 0, std::move(fn)});
  s.lastInsertAt = at;
  seq->duration = std::max(seq->duration, at);
}

}  // namespace engine
