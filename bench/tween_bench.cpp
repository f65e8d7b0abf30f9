// Per-frame cost of the tween engine with many live tweens.
// Counters: ns_per_tween = wall time of Update / live tweens; allocs_per_update = heap
// allocations inside Update once the pool is warm (should be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/tween/tween_engine.h"

namespace {
std::atomic<uint64_t> g_Allocations{0};
std::atomic<bool> g_Counting{false};  // on only around TweenEngine::Update
}  // namespace

// Counting allocator for this benchmark binary only. (GCC cannot see that this operator new
// and operator delete are a malloc/free pair.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_Counting.load(std::memory_order_relaxed)) g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using engine::Ease;
using engine::LoopType;
using engine::TweenEngine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLong = 1.0e9f;  // seconds: the tweens outlive the benchmark

// Times the Update loop and reports the counters.
template <class Fn>
void RunFrames(benchmark::State& state, TweenEngine& engine, int64_t tweens, Fn&& afterUpdate) {
  engine.Update(kFrame, kFrame);  // starts every tween (reads the getters)
  const uint64_t allocationsBefore = g_Allocations.load();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    g_Counting.store(true, std::memory_order_relaxed);
    engine.Update(kFrame, kFrame);
    g_Counting.store(false, std::memory_order_relaxed);
    afterUpdate();
    benchmark::ClobberMemory();
  }
  const auto end = std::chrono::steady_clock::now();
  const double frames = static_cast<double>(state.iterations());
  const double ns = std::chrono::duration<double, std::nano>(end - begin).count();
  state.counters["ns_per_tween"] = ns / (frames * static_cast<double>(tweens));
  state.counters["allocs_per_update"] = static_cast<double>(g_Allocations.load() - allocationsBefore) / frames;
  state.SetItemsProcessed(state.iterations() * tweens);
}

// Float tweens through a getter and a setter, one pass, args: count, ease.
void BM_UpdateFloatTweens(benchmark::State& state) {
  const int64_t count = state.range(0);
  const auto ease = static_cast<Ease>(state.range(1));
  state.SetLabel(engine::EaseName(ease));
  TweenEngine engine;
  engine.Reserve(static_cast<size_t>(count));
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  for (float& v : values) {
    float* p = &v;
    engine.To([p] { return *p; }, [p](float x) { *p = x; }, 1.0f, kLong, {.ease = ease});
  }
  RunFrames(state, engine, count, [&] { benchmark::DoNotOptimize(values.data()); });
}
BENCHMARK(BM_UpdateFloatTweens)
    ->ArgsProduct({{1000, 10000, 64000}, {static_cast<int64_t>(engine::kDefaultEase)}})
    ->ArgsProduct({{64000}, {static_cast<int64_t>(Ease::Linear), static_cast<int64_t>(Ease::OutQuart),
                             static_cast<int64_t>(Ease::OutBack), static_cast<int64_t>(Ease::InOutSine)}});

// Endless back-and-forth loops (the looping path), 0.5 s per cycle.
void BM_UpdateYoyoLoops(benchmark::State& state) {
  const int64_t count = state.range(0);
  TweenEngine engine;
  engine.Reserve(static_cast<size_t>(count));
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  for (float& v : values) {
    float* p = &v;
    engine.To([p] { return *p; }, [p](float x) { *p = x; }, 1.0f, 0.5f, {.loops = -1, .loopType = LoopType::Yoyo});
  }
  RunFrames(state, engine, count, [&] { benchmark::DoNotOptimize(values.data()); });
}
BENCHMARK(BM_UpdateYoyoLoops)->Arg(1000)->Arg(64000);

// vec3 tweens, as moves of positions are.
void BM_UpdateVec3Tweens(benchmark::State& state) {
  const int64_t count = state.range(0);
  TweenEngine engine;
  engine.Reserve(static_cast<size_t>(count));
  std::vector<glm::vec3> values(static_cast<size_t>(count), glm::vec3(0.0f));
  for (glm::vec3& v : values) {
    glm::vec3* p = &v;
    engine.To([p] { return *p; }, [p](glm::vec3 x) { *p = x; }, glm::vec3(1.0f, 2.0f, 3.0f), kLong);
  }
  RunFrames(state, engine, count, [&] { benchmark::DoNotOptimize(values.data()); });
}
BENCHMARK(BM_UpdateVec3Tweens)->Arg(1000)->Arg(64000);

// Float tweens that each also run an OnUpdate callback.
void BM_UpdateWithOnUpdate(benchmark::State& state) {
  const int64_t count = state.range(0);
  TweenEngine engine;
  engine.Reserve(static_cast<size_t>(count));
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  int64_t updates = 0;
  for (float& v : values) {
    float* p = &v;
    engine.To([p] { return *p; }, [p](float x) { *p = x; }, 1.0f, kLong, {.onUpdate = [&updates] { ++updates; }});
  }
  RunFrames(state, engine, count, [&] { benchmark::DoNotOptimize(updates); });
}
BENCHMARK(BM_UpdateWithOnUpdate)->Arg(1000)->Arg(64000);

// Creating, finishing and reclaiming short tweens: cost per tween of a full life.
void BM_CreateAndFinish(benchmark::State& state) {
  const int64_t count = state.range(0);
  TweenEngine engine;
  engine.Reserve(static_cast<size_t>(count));
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (float& v : values) {
      float* p = &v;
      engine.To([p] { return *p; }, [p](float x) { *p = x; }, 1.0f, kFrame * 0.5f);
    }
    engine.Update(kFrame, kFrame);  // every tween completes and is reclaimed
    benchmark::DoNotOptimize(values.data());
  }
  const auto end = std::chrono::steady_clock::now();
  const double ns = std::chrono::duration<double, std::nano>(end - begin).count();
  state.counters["ns_per_tween"] = ns / (static_cast<double>(state.iterations()) * static_cast<double>(count));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateAndFinish)->Arg(1000)->Arg(64000);

}  // namespace

