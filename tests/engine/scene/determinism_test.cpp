// The same seed, inputs and frame steps give the same state bit for bit.
#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"

namespace {

// Runs a scene of moving, hopping and spinning objects twice from one seed and compares the final
// state hashes. The wanderers draw from the shared engine::Random in updates, delayed calls and
// routines, so a change in the order of these draws also changes the result.
class Wanderer : public engine::Component {
 public:
  void OnUpdate() override {
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(t.LocalPosition() + glm::vec3(engine::Random::Range(-1.0f, 1.0f), 0.0f, 1.0f) * GetWorld().GetTime().DeltaTime());
  }
  void Hop() {
    engine::DOLocalMove(GetTransform(), GetTransform().LocalPosition() + glm::vec3(0, engine::Random::Value(), 0), 0.3f)
        .SetEase(engine::Ease::OutBack);
    // The next hop comes after 0.25 to 0.75 s, so it can begin while the 0.3 s tween still runs.
    Invoke("Hop", 0.25f + engine::Random::Value() * 0.5f);
  }
  engine::Routine Spin() {
    for (;;) {
      co_await engine::Seconds{engine::Random::Range(0.1f, 0.4f)};
      GetTransform().SetLocalEulerAngles({0, engine::Random::Range(0.0f, 360.0f), 0});
      co_await engine::NextFrame{};
    }
  }
  void OnStart() override {
    Invoke("Hop", 0.1f);
    StartRoutine(Spin());
  }
};
// Invoke looks the method up by this name.
PP_COMPONENT_TYPE(Wanderer) { t.Method("Hop", &Wanderer::Hop); }

uint64_t RunScene(uint64_t seed, int frames) {
  // Seeded before anything is created, so each run starts from the same random state.
  engine::Random::InitState(seed);
  testutil::TestWorld w;
  w.Types().Add<Wanderer>("Wanderer");
  for (int i = 0; i < 50; ++i) {
    auto* o = w.CreateObject("w" + std::to_string(i));
    o->AddComponent<Wanderer>();
    o->GetTransform().SetLocalScale(glm::vec3(1.0f));
    engine::DOScale(o->GetTransform(), glm::vec3(2.0f), 1.0f + 0.01f * static_cast<float>(i)).SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (int f = 0; f < frames; ++f) {
    // Frames 100 to 159 run at 0.15 speed, so 60 frames advance scaled time by only 0.15 s.
    if (f == 100) w.GetTime().SetTimeScale(0.15f);
    if (f == 160) w.GetTime().SetTimeScale(1.0f);
    w.Step(1.0f / 60.0f);
  }
  return w.StateHash();
}

TEST(Determinism, SameSeedSameHashOfAllTransforms) {
  const uint64_t a = RunScene(7, 300);
  const uint64_t b = RunScene(7, 300);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, RunScene(8, 300)) << "the hash does see the state";
}

}  // namespace
