// Engine core figures: heap allocations per steady-state frame and template instantiation.
#include <benchmark/benchmark.h>

#include "headless_world.h"
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"


namespace {

// Gives a frame work of several kinds at once: a transform write per update, a timer that re-arms
// itself and a coroutine that never ends. Two hundred of these, each with a looping scale tween,
// make up the steady load whose allocations are counted below; the template benchmark does not use
// them.
class Busy : public engine::Component {
 public:
  float phase = 0.0f;
  void OnUpdate() override {
    phase += GetWorld().GetTime().DeltaTime();
    GetTransform().SetLocalPosition({phase, 0.0f, 0.0f});
  }
  void OnFixedStep() override { phase += 0.0f; }
  // Queues itself again on each call, so the timer started in OnStart keeps going; the string must
  // match the name registered below.
  void Tick() { Invoke("Tick", 0.2f); }
  engine::Routine Loop() {
    for (;;) {
      co_await engine::Seconds{0.1f};
      co_await engine::NextFrame{};
    }
  }
  void OnStart() override {
    Invoke("Tick", 0.2f);
    StartRoutine(Loop());
  }
};
PP_COMPONENT_TYPE(Busy) { t.Method("Tick", &Busy::Tick); }

void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
  HeadlessWorld w;
  w.Types().Add<Busy>("Busy");
  for (int i = 0; i < 200; ++i) {
    auto* o = w.CreateObject("o" + std::to_string(i));
    o->AddComponent<Busy>();
    engine::DOScale(o->GetTransform(), glm::vec3(2.0f), 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  // 120 steps of 1/60 s are 2 s of game time: one full there-and-back of the 1 s yoyo tween and
  // about ten 0.2 s timer periods.
  for (int f = 0; f < 120; ++f) w.Step(1.0f / 60.0f);  // warm up: pools and queues reach their size
  uint64_t frames = 0;
  // Read after the warm-up, so building the scene stays out of the figure; 600 allocations over
  // 300 frames would report 2.
  const uint64_t before = bench::Allocations();
  for (auto _ : state) {
    w.Step(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_AllocationsPerSteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_Instantiate200ObjectTemplate(benchmark::State& state) {
  std::string children;
  // 199 children plus the root make 200 objects.
  for (int i = 0; i < 199; ++i) {
    if (i) children += ",";
    children += R"({"name":"c)" + std::to_string(i) + R"(","position":[1,2,3],"components":[{"type":"MeshRenderer","fields":{"Mesh":"sphere","Color":[1,0,0,1]}}]})";
  }
  const std::string text = R"({"name":"root","children":[)" + children + "]}";
  HeadlessWorld w;
  std::string error;
  auto tpl = engine::ObjectTemplate::Parse(text, "bench.json", w.Types(), nullptr, error);
  if (!tpl) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    engine::GameObject* root = tpl->Instantiate(w);
    benchmark::DoNotOptimize(root);
    // Teardown is untimed, and without it the world would grow by 200 objects per iteration.
    state.PauseTiming();
    w.Destroy(root);
    w.SweepDestroyed();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Instantiate200ObjectTemplate)->Unit(benchmark::kMillisecond);

}  // namespace

