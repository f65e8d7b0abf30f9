// Physics step cost in a level-like scene: kinematic capsule carriers walking forward (each moved
// every step), static trigger volumes along the track (finish, ground and kill volumes,
// collectibles), a ground, and a few dynamic bodies (a thrown rider, collapsing parts).
// Figures: "step_ms" is the wall time of one PhysicsStep (sync, simulation, write-back, contacts).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "headless_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kTrackLength = 120.0f;  // metres; carriers wrap to the start at its end
constexpr float kWalkSpeed = 2.5f;      // m/s

class ContactCounter : public engine::Component {
 public:
  int enters = 0;
  int exits = 0;
  void OnTriggerEnter(engine::Collider&) override { ++enters; }
  void OnTriggerExit(engine::Collider&) override { ++exits; }
};

struct Level {
  HeadlessWorld world;
  engine::PhysicsWorld& physics = world.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
  std::vector<engine::Transform*> carriers;
  std::vector<engine::Rigidbody*> dynamics;
  ContactCounter* counter = nullptr;

  // bonesPerCarrier: kinematic ragdoll bones (bodies with their colliders off) under each carrier.
  explicit Level(int carrierCount, int bonesPerCarrier = 0) {
    auto* ground = world.CreateObject("Ground");
    ground->GetTransform().SetLocalPosition({0, -0.5f, kTrackLength / 2});
    ground->AddComponent<engine::BoxCollider>()->Size = {40, 1, kTrackLength + 20};
    // Carriers in lanes 1.5 m apart, spread along the track.
    const int lanes = 10;
    for (int i = 0; i < carrierCount; ++i) {
      auto* c = world.CreateObject("Carrier" + std::to_string(i));
      c->SetTag("Stuckable");
      const float x = -6.75f + 1.5f * float(i % lanes);
      const float z = kTrackLength * float(i / lanes) / float((carrierCount + lanes - 1) / lanes);
      c->GetTransform().SetLocalPosition({x, 0.9f, z});
      auto* rb = c->AddComponent<engine::Rigidbody>();
      rb->IsKinematic = true;
      auto* capsule = c->AddComponent<engine::CapsuleCollider>();
      capsule->Radius = 0.3f;
      capsule->Height = 1.8f;
      if (i == 0) counter = c->AddComponent<ContactCounter>();
      carriers.push_back(&c->GetTransform());
      engine::Transform* parent = &c->GetTransform();
      for (int b = 0; b < bonesPerCarrier; ++b) {
        auto* bone = world.CreateObject("Bone", parent);
        bone->GetTransform().SetLocalPosition({0, b == 0 ? 0.0f : 0.15f, 0});
        bone->AddComponent<engine::Rigidbody>()->IsKinematic = true;
        bone->AddComponent<engine::BoxCollider>()->SetEnabled(false);
        parent = &bone->GetTransform();
      }
    }
    // About twenty trigger volumes across the track.
    for (int i = 0; i < 20; ++i) {
      auto* v = world.CreateObject("Volume" + std::to_string(i));
      v->GetTransform().SetLocalPosition({0, 0.5f, 5.0f + 5.5f * float(i)});
      auto* box = v->AddComponent<engine::BoxCollider>();
      box->Size = i % 4 == 0 ? glm::vec3(16, 2, 1) : glm::vec3(1, 1, 1);
      box->IsTrigger = true;
    }
    // A few dynamic bodies tumbling on the ground.
    for (int i = 0; i < 4; ++i) {
      auto* d = world.CreateObject("Dynamic" + std::to_string(i));
      d->GetTransform().SetLocalPosition({12.0f + 1.5f * float(i), 3.0f, 10.0f});
      auto* rb = d->AddComponent<engine::Rigidbody>();
      d->AddComponent<engine::BoxCollider>()->Size = {0.5f, 0.5f, 0.5f};
      dynamics.push_back(rb);
    }
  }

  void Walk() {
    for (engine::Transform* t : carriers) {
      glm::vec3 p = t->LocalPosition();
      p.z += kWalkSpeed * kStep;
      if (p.z > kTrackLength) p.z -= kTrackLength;
      t->SetLocalPosition(p);
    }
  }
  // Keeps the dynamic bodies moving, as a thrown rider would.
  void Throw() {
    for (engine::Rigidbody* rb : dynamics)
      if (rb->IsSleeping() || rb->GetTransform().Position().y < 0.3f) rb->SetVelocity({0.5f, 8.0f, 1.0f});
  }
};

void PhysicsStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < 120; ++i) {  // warm up: pairs formed, bodies settled into their motion
    level.Walk();
    level.physics.PhysicsStep(kStep);
  }
  double seconds = 0.0;
  int frame = 0;
  for (auto _ : state) {
    level.Walk();
    if (++frame % 30 == 0) level.Throw();
    const auto t0 = std::chrono::steady_clock::now();
    level.physics.PhysicsStep(kStep);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["step_ms"] = benchmark::Counter(seconds * 1e3 / static_cast<double>(state.iterations()));
  state.counters["touching_pairs"] = level.physics.TouchingPairCount();
  state.counters["carrier0_enters"] = level.counter->enters;
}
// Second argument: ragdoll bones per carrier (a rigged carrier has about ten).
BENCHMARK(PhysicsStep)->Args({20, 0})->Args({200, 0})->Args({20, 10})->Args({200, 10})->Unit(benchmark::kMillisecond);

// A ray cast and a sphere overlap between steps: each brings the world up to date first.
void PhysicsQueries(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  level.physics.PhysicsStep(kStep);
  std::vector<engine::Collider*> found;
  double seconds = 0.0;
  for (auto _ : state) {
    level.Walk();
    const auto t0 = std::chrono::steady_clock::now();
    engine::RaycastHit hit;
    benchmark::DoNotOptimize(level.physics.Raycast({0, 5, 20}, {0, -1, 0.2f}, 50.0f, engine::kAllLayers, hit));
    benchmark::DoNotOptimize(level.physics.OverlapSphere({0, 1, 30}, 3.0f, engine::kAllLayers, found));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["query_pair_ms"] = benchmark::Counter(seconds * 1e3 / static_cast<double>(state.iterations()));
}
BENCHMARK(PhysicsQueries)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

