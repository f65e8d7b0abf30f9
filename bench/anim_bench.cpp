// Animator update cost: the animation step of a frame with 200 carriers (12 bones each), in their
// running gait and in crossfades. Goal: under 0.2 ms per frame for 200 characters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "headless_world.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"

namespace {

constexpr int kCharacters = 200;
constexpr float kFrame = 1.0f / 60.0f;

// The assets folder: $PP_ASSETS_DIR or ./assets when they hold the carrier, else the source tree's.
std::filesystem::path AssetRoot() {
  const std::filesystem::path root = engine::ResourceStore::DefaultRoot();
  if (std::filesystem::exists(root / "templates/Carrier.json")) return root;
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
}

struct Crowd {
  HeadlessWorld world;
  std::vector<engine::Animator*> animators;

  bool Build() {
    world.Resources().SetRoot(AssetRoot());
    auto tpl = world.Resources().LoadTemplate("templates/Carrier");
    if (!tpl) return false;
    for (int i = 0; i < kCharacters; ++i) {
      engine::GameObject* c = tpl->Instantiate(world);
      if (!c) return false;
      c->GetTransform().SetLocalPosition({static_cast<float>(i % 20) * 1.5f, 0.0f, static_cast<float>(i / 20) * 3.0f});
      auto* a = c->GetComponent<engine::Animator>();
      a->Speed = 0.8f + 0.4f * static_cast<float>(i) / kCharacters;  // out of step with each other
      a->SetTrigger("Start");
      animators.push_back(a);
    }
    Sys().Animate(0.5f);  // past the start crossfade
    return true;
  }
  engine::AnimationSystem& Sys() { return engine::AnimationSystem::Of(world); }
};

void BM_Animate200CarriersRunning(benchmark::State& state) {
  Crowd crowd;
  if (!crowd.Build()) {
    state.SkipWithError("cannot load templates/Carrier");
    return;
  }
  engine::AnimationSystem& sys = crowd.Sys();
  for (auto _ : state) sys.Animate(kFrame);
  state.counters["ns_per_character"] =
      benchmark::Counter(static_cast<double>(kCharacters), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_Animate200CarriersRunning)->Unit(benchmark::kMicrosecond);

// Every carrier switches gait every 20 frames with a 0.25 s crossfade: two poses sampled per
// character most of the time, the costliest steady case.
void BM_Animate200CarriersCrossfading(benchmark::State& state) {
  Crowd crowd;
  if (!crowd.Build()) {
    state.SkipWithError("cannot load templates/Carrier");
    return;
  }
  engine::AnimationSystem& sys = crowd.Sys();
  int frame = 0;
  bool slow = false;
  for (auto _ : state) {
    if (++frame % 20 == 0) {
      slow = !slow;
      for (engine::Animator* a : crowd.animators) a->SetBool("isMoneyEnd", slow);
    }
    sys.Animate(kFrame);
  }
  state.counters["ns_per_character"] =
      benchmark::Counter(static_cast<double>(kCharacters), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_Animate200CarriersCrossfading)->Unit(benchmark::kMicrosecond);

}  // namespace

