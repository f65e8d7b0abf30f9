#include "engine/tween/tween_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/internal/tween_slot.h"

namespace engine {

using namespace tween_detail;

namespace {

// Exact at both ends: e = 0 gives a, e = 1 gives b (a + (b - a) * e would not).
glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float e) { return a * (1.0f - e) + b * e; }

// The value a tween holds at the end of cycle `cycle`.
glm::vec4 CycleEnd(const TweenCore& c, int64_t cycle) {
  return (c.flags & kYoyo) && (cycle & 1) ? c.from : c.to;
}

int64_t CycleOf(const TweenCore& c, float f) {
  return c.duration > 0.0f ? static_cast<int64_t>(std::floor(f / c.duration)) : 0;
}

}  // namespace

glm::vec4 tween_detail::TweenValueAt(const TweenCore& c, float f) {
  if (c.duration <= 0.0f) return CycleEnd(c, c.loops > 0 ? c.loops - 1 : 0);
  if (c.loops > 0 && f >= c.duration * static_cast<float>(c.loops)) return CycleEnd(c, c.loops - 1);
  const float unrolled = std::max(f, 0.0f) * c.rate;  // cycles done, with the fraction
  const float cycles = std::floor(unrolled);
  float t = unrolled - cycles;
  if ((c.flags & kYoyo) && (static_cast<int64_t>(cycles) & 1)) t = 1.0f - t;
  return Mix(c.from, c.to, EaseValue(c.ease, t));
}

glm::vec4 tween_detail::TweenFinalValue(const TweenCore& c) {
  const int64_t cycle = c.loops > 0 ? c.loops - 1 : CycleOf(c, std::max(c.time - c.delay, 0.0f));
  return CycleEnd(c, cycle);
}

TweenEngine::TweenEngine() = default;
TweenEngine::~TweenEngine() = default;

// ---- pool ---------------------------------------------------------------------------------

TweenCore& TweenEngine::CoreAt(uint32_t index) const {
  return m_Chunks[index >> kChunkShift]->core[index & (kChunkSize - 1)];
}

TweenCold& TweenEngine::ColdAt(uint32_t index) const {
  return m_Chunks[index >> kChunkShift]->cold[index & (kChunkSize - 1)];
}

uint32_t TweenEngine::AcquireSlot() {
  if (!m_Free.empty()) {
    const uint32_t index = m_Free.back();
    m_Free.pop_back();
    return index;
  }
  if (m_SlotCount == m_Chunks.size() * kChunkSize) {
    m_Chunks.push_back(std::make_unique<TweenChunk>());
    // The lists of slots grow with the pool, so running, killing and reclaiming tweens in play
    // never allocates; only a pool that has to grow does.
    Reserve(m_Chunks.size() * kChunkSize);
  }
  return m_SlotCount++;
}

void TweenEngine::Reserve(size_t count) {
  while (m_Chunks.size() * kChunkSize < count) m_Chunks.push_back(std::make_unique<TweenChunk>());
  m_Live.reserve(count);
  m_Dead.reserve(count);
  m_Free.reserve(count);
}

void TweenEngine::ReleaseSlot(uint32_t index) {
  TweenCore& c = CoreAt(index);
  TweenCold& k = ColdAt(index);
  c.set = nullptr;
  c.flags = 0;
  c.state = TweenState::Killed;
  k.get = nullptr;
  k.onStart = nullptr;
  k.onUpdate = nullptr;
  k.onComplete = nullptr;
  k.onKill = nullptr;
  k.sequence.reset();
  if (k.target) --m_TargetCounts[TargetBucket(k.target)];
  k.target = nullptr;
  k.owner = kNoSlot;
  m_Free.push_back(index);
}

// Drops dead and nested entries from the update order, then frees the slots that died before
// this call. Runs only when no callback is on the stack.
void TweenEngine::Reclaim() {
  if (m_LiveDirty) {
    std::erase_if(m_Live, [this](uint32_t index) {
      const TweenCore& c = CoreAt(index);
      return c.state == TweenState::Killed || (c.flags & kNested);
    });
    m_LiveDirty = false;
  }
  // Closures being destroyed may call back into the engine; anything they kill waits for the
  // next reclaim, because it may still sit in m_Live.
  ++m_Busy;
  const size_t count = m_Dead.size();
  for (size_t n = 0; n < count; ++n) ReleaseSlot(m_Dead[n]);
  m_Dead.erase(m_Dead.begin(), m_Dead.begin() + static_cast<std::ptrdiff_t>(count));
  if (!m_Retired.empty()) {
    std::vector<std::function<void()>> retired = std::move(m_Retired);
    retired.clear();
    if (m_Retired.empty()) m_Retired = std::move(retired);  // keeps the capacity
  }
  --m_Busy;
}

bool TweenEngine::Alive(uint32_t index) const {
  return index < m_SlotCount && CoreAt(index).state < TweenState::Completed;
}

TweenCore* TweenEngine::Resolve(uint32_t index, uint32_t generation) const {
  if (index >= m_SlotCount || ColdAt(index).generation != generation || !Alive(index)) return nullptr;
  return &CoreAt(index);
}

TweenState TweenEngine::StateOf(uint32_t index, uint32_t generation) const {
  if (index >= m_SlotCount || ColdAt(index).generation != generation) return TweenState::Killed;
  return CoreAt(index).state;
}

bool TweenEngine::ChildAlive(const SequenceItem& item) const {
  return item.child != kNoSlot && ColdAt(item.child).generation == item.childGeneration &&
         Alive(item.child);
}

// ---- creation -----------------------------------------------------------------------------

uint32_t TweenEngine::CreateSlot(float duration, TweenOptions& o, uint8_t flags) {
  const uint32_t index = AcquireSlot();
  TweenCore& c = CoreAt(index);
  TweenCold& k = ColdAt(index);
  c.time = 0.0f;
  c.delay = SanitizeSeconds(o.delay);
  c.duration = SanitizeSeconds(duration);
  c.rate = c.duration > 0.0f ? 1.0f / c.duration : 0.0f;
  c.loops = SanitizeLoops(o.loops);
  c.flags = flags | (o.unscaled ? kUnscaled : 0) | (o.loopType == LoopType::Yoyo ? kYoyo : 0) |
            (o.onUpdate ? kHasOnUpdate : 0);
  c.state = o.paused ? TweenState::Paused : (c.delay > 0.0f ? TweenState::Delayed : TweenState::Playing);
  k.target = o.target;
  if (k.target) ++m_TargetCounts[TargetBucket(k.target)];
  k.owner = kNoSlot;
  k.birth = m_Births++;
  k.onStart = std::move(o.onStart);
  k.onUpdate = std::move(o.onUpdate);
  k.onComplete = std::move(o.onComplete);
  k.onKill = std::move(o.onKill);
  m_Live.push_back(index);
  ++m_ActiveCount;
  return index;
}

Tween TweenEngine::CreateTween(const glm::vec4& end, Getter getter, Setter setter, float duration,
                               TweenOptions&& options) {
  const uint32_t index = CreateSlot(duration, options, options.relative ? kRelative : 0);
  TweenCore& c = CoreAt(index);
  TweenCold& k = ColdAt(index);
  c.from = glm::vec4(0.0f);
  c.to = end;
  c.ease = options.ease.value_or(m_DefaultEase);
  c.set = std::move(setter);
  k.get = std::move(getter);
  return Tween(this, index, k.generation);
}

Sequence TweenEngine::CreateSequence(TweenOptions options) {
  const uint32_t index = CreateSlot(0.0f, options, kSequence);
  TweenCold& k = ColdAt(index);
  CoreAt(index).ease = Ease::Linear;
  k.sequence = std::make_unique<SequenceData>();
  return Sequence(this, index, k.generation);
}

// ---- per frame ----------------------------------------------------------------------------

void TweenEngine::Update(float scaledDt, float unscaledDt) {
  if (m_Busy > 0) {
    Log::Error("TweenEngine::Update called from inside a tween callback; ignored");
    return;
  }
  scaledDt = SanitizeSeconds(scaledDt);
  unscaledDt = SanitizeSeconds(unscaledDt);
  ++m_Busy;
  // Tweens created by callbacks land beyond `count` and wait for the next Update.
  const size_t count = m_Live.size();
  for (size_t n = 0; n < count; ++n) {
    const uint32_t index = m_Live[n];
    TweenCore& c = CoreAt(index);
    if (c.state > TweenState::Playing || (c.flags & kNested)) continue;
    const float dt = (c.flags & kUnscaled) ? unscaledDt : scaledDt;
    if (c.flags & kSequence) {
      StepSequence(index, c, dt);
      continue;
    }
    c.time += dt;
    const float f = c.time - c.delay;
    // The common case, kept inline: a started single pass that is not over yet.
    if ((c.flags & kStarted) && c.loops == 1 && f >= 0.0f && f < c.duration) {
      c.set(Mix(c.from, c.to, EaseValue(c.ease, f * c.rate)));
      if ((c.flags & kHasOnUpdate) && c.state < TweenState::Completed) FireUpdate(index);
      continue;
    }
    StepTween(index, c, f);
  }
  --m_Busy;
  Reclaim();
}

// Everything but the common case: the delay, the start, loops and the end.
void TweenEngine::StepTween(uint32_t index, TweenCore& c, float f) {
  if (f < 0.0f) return;
  if (!(c.flags & kStarted)) {
    StartSlot(index);
    if (c.state != TweenState::Playing) return;
  }
  StepTweenSlow(index, c, f);
}

void TweenEngine::StepTweenSlow(uint32_t index, TweenCore& c, float f) {
  if (c.loops > 0 && (c.duration <= 0.0f || f >= c.duration * static_cast<float>(c.loops))) {
    FinishTween(index);
    return;
  }
  if (c.loops < 0 && c.duration > 0.0f && f >= 2.0f * c.duration) {
    // Endless: keep the clock small so it stays precise; two cycles keep the Yoyo direction.
    f = std::fmod(f, 2.0f * c.duration);
    c.time = c.delay + f;
  }
  c.set(TweenValueAt(c, f));
  if ((c.flags & kHasOnUpdate) && c.state < TweenState::Completed) FireUpdate(index);
}

// Reads the start value (tweens) and fires OnStart. The caller checks the state afterwards:
// the getter and OnStart may pause or kill the tween.
bool TweenEngine::StartSlot(uint32_t index) {
  TweenCore& c = CoreAt(index);
  TweenCold& k = ColdAt(index);
  c.flags |= kStarted;
  if (c.state == TweenState::Delayed) c.state = TweenState::Playing;
  if (!(c.flags & kSequence) && k.get) {
    const glm::vec4 start = k.get();
    if (!Alive(index)) return false;
    c.from = start;
    if (c.flags & kRelative) {
      c.to += start;
      c.flags &= ~kRelative;
    }
  }
  if (k.onStart) k.onStart();
  return Alive(index);
}

void TweenEngine::FinishTween(uint32_t index) {
  TweenCore& c = CoreAt(index);
  c.state = TweenState::Completed;
  c.set(TweenFinalValue(c));
  FireUpdate(index);
  TweenCold& k = ColdAt(index);
  if (k.onComplete) k.onComplete();
  Retire(index);
}

void TweenEngine::FireUpdate(uint32_t index) {
  TweenCold& k = ColdAt(index);
  if (k.onUpdate) k.onUpdate();
}

// ---- endings ------------------------------------------------------------------------------

void TweenEngine::KillSlot(uint32_t index, bool complete) {
  if (!Alive(index)) return;
  if (complete) {
    CompleteSlot(index);
  } else {
    Retire(index);
  }
}

void TweenEngine::CompleteSlot(uint32_t index) {
  if (!Alive(index)) return;
  if (CoreAt(index).flags & kSequence) {
    CompleteSequence(index);
    return;
  }
  if (!(CoreAt(index).flags & kStarted) && !StartSlot(index)) return;
  FinishTween(index);
}

// The one place a tween dies: its handles go inert at once, its slot waits for Reclaim.
void TweenEngine::Retire(uint32_t index) {
  TweenCore& c = CoreAt(index);
  TweenCold& k = ColdAt(index);
  c.state = TweenState::Killed;
  ++k.generation;
  --m_ActiveCount;
  m_Dead.push_back(index);
  if (!(c.flags & kNested)) m_LiveDirty = true;
  if (k.sequence) {
    SequenceData& s = *k.sequence;
    for (size_t n = 0; n < s.items.size(); ++n) {
      if (ChildAlive(s.items[n])) Retire(s.items[n].child);
    }
  }
  if (k.onKill) k.onKill();
}

void TweenEngine::KillFromHandle(uint32_t index, uint32_t generation, bool complete) {
  if (!Resolve(index, generation)) return;
  ++m_Busy;
  KillSlot(index, complete);
  --m_Busy;
}

void TweenEngine::SetSlotTarget(uint32_t index, const void* target) {
  TweenCold& k = ColdAt(index);
  if (k.target) --m_TargetCounts[TargetBucket(k.target)];
  k.target = target;
  if (k.target) ++m_TargetCounts[TargetBucket(k.target)];
}

int TweenEngine::KillTarget(const void* target, bool complete) {
  int killed = 0;
  ++m_Busy;
  // Tweens created by the OnComplete/OnKill callbacks of this call survive it.
  const uint64_t births = m_Births;
  const uint32_t count = m_SlotCount;
  for (uint32_t index = 0; index < count; ++index) {
    const TweenCold& k = ColdAt(index);
    if (Alive(index) && k.target == target && k.birth < births) {
      KillSlot(index, complete);
      ++killed;
    }
  }
  --m_Busy;
  return killed;
}

void TweenEngine::KillAll(bool complete) {
  ++m_Busy;
  const size_t count = m_Live.size();
  for (size_t n = 0; n < count; ++n) KillSlot(m_Live[n], complete);
  --m_Busy;
}

bool TweenEngine::IsTweeningTarget(const void* target, bool playingOnly) const {
  for (uint32_t index = 0; index < m_SlotCount; ++index) {
    if (!Alive(index) || ColdAt(index).target != target) continue;
    if (!playingOnly) return true;
    const uint32_t owner = ColdAt(index).owner;
    const TweenState state = owner != kNoSlot ? CoreAt(owner).state : CoreAt(index).state;
    if (state != TweenState::Paused) return true;
  }
  return false;
}

void TweenEngine::ReplaceCallback(std::function<void()>& slot, std::function<void()> fn) {
  if (m_Busy > 0 && slot) m_Retired.push_back(std::move(slot));
  slot = std::move(fn);
}

}  // namespace engine
