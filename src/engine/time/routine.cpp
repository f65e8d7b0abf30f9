/*
 * Runs coroutines across frames. Start takes the coroutine over from the Routine, runs it to its
 * first wait and stores an entry if it has not ended; Update later resumes entries whose wake
 * condition, written into the promise by await_transform, is met. Stored routines that end or are
 * stopped go through Finish, which empties the entry and records the outcome for State to look up.
 * Emptied entries keep their place while an Update pass is indexing the list and are erased once
 * the outermost pass ends.
 */
#include "engine/time/routine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/time/time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  Log::Error("a routine threw an exception; the game does not throw across components");
  std::abort();
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
  // The negative wakeTime makes Update compare frames instead of times. A wait begun at frameCount
  // 10 stores wakeFrame 11.
  wakeFrame = clock->frameCount + 1;
  wakeTime = -1.0;
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Seconds s) {
  wakeFrame = 0;
  wakeTime = clock->gameTime + static_cast<double>(s.value);
  return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (m_Handle) m_Handle.destroy();
    m_Handle = o.m_Handle;
    o.m_Handle = {};
  }
  return *this;
}

Routine::~Routine() {
  if (m_Handle) m_Handle.destroy();
}

// Room for the routines play runs at once and for the capped list of outcomes.
RoutineScheduler::RoutineScheduler(const TimeState& clock) : m_Clock(clock) {
  m_Entries.reserve(64);
  m_Finished.reserve(257);
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, HandleId owner) {
  auto h = routine.Release();
  if (!h) return {};
  const uint64_t id = ++m_NextId;
  // The first resume may already reach a co_await, and await_transform reads the clock, so it has
  // to be set before.
  h.promise().clock = &m_Clock;
  h.resume();  // run to the first wait
  if (h.done()) {
    h.destroy();
    m_Finished.emplace_back(id, RoutineState::Succeeded);
    return {id};
  }
  m_Entries.push_back({h, owner, id, false});
  return {id};
}

void RoutineScheduler::Finish(size_t i, RoutineState how) {
  Entry& e = m_Entries[i];
  if (!e.h) return;
  if (e.h == m_Running) {
    // Destroying a coroutine from inside itself is undefined; finish it when it suspends.
    e.stopRequested = true;
    return;
  }
  auto h = e.h;
  // The entry is emptied before the frame is destroyed because destructors of the routine's locals
  // may call back into the scheduler. A second Finish on this entry then returns early, and `e` is
  // not used after destroy.
  e.h = {};
  m_Finished.emplace_back(e.id, how);
  // The 257th outcome drops the oldest 128 and leaves 129; State reports a dropped id as Aborted.
  if (m_Finished.size() > 256) m_Finished.erase(m_Finished.begin(), m_Finished.begin() + 128);
  h.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (size_t i = 0; i < m_Entries.size(); ++i)
    if (m_Entries[i].id == handle.id) Finish(i, RoutineState::Aborted);
}

void RoutineScheduler::StopOwner(HandleId owner) {
  for (size_t i = 0; i < m_Entries.size(); ++i)
    if (m_Entries[i].h && m_Entries[i].owner == owner) Finish(i, RoutineState::Aborted);
}

void RoutineScheduler::StopAll() {
  for (size_t i = 0; i < m_Entries.size(); ++i) Finish(i, RoutineState::Aborted);
  if (m_Depth == 0 && !m_Running) std::erase_if(m_Entries, [](const Entry& e) { return !e.h; });
}

void RoutineScheduler::Update(uint64_t frame, double gameTime) {
  // Entries added during the pass lie beyond n and wait for the next one. Adding them can
  // reallocate the vector, so entries are indexed afresh after each resume.
  const size_t n = m_Entries.size();
  ++m_Depth;
  for (size_t i = 0; i < n; ++i) {
    auto h = m_Entries[i].h;
    if (!h) continue;
    const auto& p = h.promise();
    const bool due = p.wakeTime >= 0.0 ? gameTime >= p.wakeTime - 1e-9 : frame >= p.wakeFrame;
    if (!due) continue;
    auto previous = m_Running;
    m_Running = h;
    h.resume();
    m_Running = previous;
    // The routine may have stopped itself while running.
    if (m_Entries[i].stopRequested) Finish(i, RoutineState::Aborted);
    else if (m_Entries[i].h && m_Entries[i].h.done()) Finish(i, RoutineState::Succeeded);
  }
  --m_Depth;
  if (m_Depth == 0) std::erase_if(m_Entries, [](const Entry& e) { return !e.h; });
}

RoutineState RoutineScheduler::State(RoutineHandle handle) const {
  for (const auto& e : m_Entries)
    if (e.id == handle.id && e.h) return RoutineState::Running;
  for (auto it = m_Finished.rbegin(); it != m_Finished.rend(); ++it)
    if (it->first == handle.id) return it->second;
  return RoutineState::Aborted;
}

size_t RoutineScheduler::Count() const {
  return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return bool(e.h); }));
}

}  // namespace engine
