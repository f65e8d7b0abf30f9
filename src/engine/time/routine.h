#pragma once
// Routines across frames as C++20 coroutines:
//
//   engine::Routine Blink() {
//     co_await engine::Seconds{0.5f};   // seconds of game time (scaled)
//     co_await engine::NextFrame{};     // resume in the next frame's routine phase
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. It belongs to the component that started it and
// is destroyed (its frame freed, locals destructed) when stopped or when the owner goes away.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/block_heap.h"
#include "engine/core/handle_id.h"

namespace engine {

struct TimeState;
struct NextFrame {};
struct Seconds {
  float value = 0.0f;
};

enum class RoutineState { Running, Succeeded, Aborted };

struct RoutineHandle {
  uint64_t id = 0;
  [[nodiscard]] bool IsNull() const { return id == 0; }
};

class Routine {
 public:
  struct promise_type {
    // Wake condition, written by the awaiters below and read by the scheduler.
    uint64_t wakeFrame = 0;
    double wakeTime = -1.0;
    const TimeState* clock = nullptr;  // the scheduler's, set before the routine first runs

    // Frames come from the recycling heap: starting a routine in play allocates nothing.
    static void* operator new(size_t bytes) { return BlockAlloc(bytes); }
    static void operator delete(void* frame) { BlockFree(frame); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(NextFrame);
    Awaiter await_transform(Seconds s);
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : m_Handle(h) {}
  Routine(Routine&& o) noexcept : m_Handle(o.m_Handle) { o.m_Handle = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  std::coroutine_handle<promise_type> Release() {
    auto h = m_Handle;
    m_Handle = {};
    return h;
  }

 private:
  std::coroutine_handle<promise_type> m_Handle;
};

// Owned by the World; resumes due routines once per frame. Waits are measured on `clock`, which
// must outlive the scheduler.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const TimeState& clock);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  RoutineHandle Start(Routine routine, HandleId owner);
  void Stop(RoutineHandle handle);
  void StopOwner(HandleId owner);
  void StopAll();
  // Resumes every routine whose wait is over. Routines started during the pass first run
  // (up to their first wait) when started, and are resumed from the next pass on.
  void Update(uint64_t frame, double gameTime);
  [[nodiscard]] RoutineState State(RoutineHandle handle) const;
  [[nodiscard]] size_t Count() const;
  // How many routines were ever started: unchanged between two looks, none was started in between.
  [[nodiscard]] uint64_t Started() const { return m_NextId; }
  // Whether `pred(owner)` holds for the owner of a routine that has not finished.
  template <typename Pred>
  [[nodiscard]] bool AnyOwner(const Pred& pred) const {
    for (const Entry& e : m_Entries)
      if (e.h && pred(e.owner)) return true;
    return false;
  }

 private:
  struct Entry {
    std::coroutine_handle<Routine::promise_type> h;
    HandleId owner;
    uint64_t id;
    bool stopRequested = false;  // stopped from inside its own body: destroyed once it suspends
  };
  void Finish(size_t i, RoutineState how);
  const TimeState& m_Clock;
  std::vector<Entry> m_Entries;
  std::vector<std::pair<uint64_t, RoutineState>> m_Finished;  // recent outcomes for State()
  uint64_t m_NextId = 0;
  int m_Depth = 0;
  std::coroutine_handle<> m_Running;
};

}  // namespace engine
