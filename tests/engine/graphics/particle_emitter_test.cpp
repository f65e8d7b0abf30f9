// Particle effects: bursts, lifetimes, motion, colours, emission over time, activation, and that
// effects neither depend on nor disturb the game's random sequence.
#include <gtest/gtest.h>

#include <string>

#include "test_world.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/graphics/particle_emitter.h"
#include "engine/graphics/text_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"

namespace {

using engine::ParticleEmitter;

// The emitter is added while its object is inactive, so that its fields are set before the
// activation that acts on them. With playOnEnable true the first burst has already happened on
// return. The fixed seed makes each run draw the same particles.
ParticleEmitter* MakeEmitter(engine::World& world, bool playOnEnable = false) {
  engine::GameObject* o = world.CreateObject("Fx");
  o->SetActive(false);
  auto* e = o->AddComponent<ParticleEmitter>();
  e->PlayOnEnable = playOnEnable;
  e->Seed = 7;
  o->SetActive(true);
  return e;
}

TEST(ParticleEmitter, BurstIsCappedAndParticlesDieAfterTheirLifetime) {
  testutil::TestWorld world;
  ParticleEmitter* e = MakeEmitter(world);
  e->MaxParticles = 50;
  e->Lifetime = 1.0f;
  e->LifetimeJitter = 0.2f;
  // Asks for 30 more than MaxParticles allows; the surplus is dropped.
  e->Burst(80);
  ASSERT_EQ(e->Particles().size(), 50u);
  for (const engine::Particle& p : e->Particles()) {
    // A lifetime of 1 with a jitter of 0.2 gives 0.8 to 1.2 s; the small margin takes up float
    // rounding.
    EXPECT_GE(p.lifetime, 0.8f - 1e-4f);
    EXPECT_LE(p.lifetime, 1.2f + 1e-4f);
  }
  e->Simulate(0.79f);
  EXPECT_EQ(e->Particles().size(), 50u) << "none is shorter than 0.8 s";
  // The two steps add up to 1.21 s, just past the longest possible life.
  e->Simulate(0.42f);
  EXPECT_TRUE(e->Particles().empty()) << "none outlives 1.2 s";
  EXPECT_FALSE(e->IsAlive());
  // A negative count must act as zero and not turn into a huge unsigned number.
  e->Burst(-3);
  EXPECT_TRUE(e->Particles().empty());
}

TEST(ParticleEmitter, ParticlesLeaveAlongTheConeAndFallUnderGravity) {
  testutil::TestWorld world;
  ParticleEmitter* e = MakeEmitter(world);
  // The object is turned so its local +y points along world +x.
  e->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
  e->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
  // Without spread, jitter and drag each particle starts with the same velocity, so it can be
  // checked by value.
  e->Spread = 0.0f;
  e->Speed = 5.0f;
  e->SpeedJitter = 0.0f;
  e->Drag = 0.0f;
  e->Gravity = {0.0f, -10.0f, 0.0f};
  e->Burst(10);
  for (const engine::Particle& p : e->Particles()) {
    EXPECT_NEAR(glm::distance(p.position, glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(p.velocity.x, 5.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, 0.0f, 1e-4f);
  }
  // After half a second gravity has added -10 * 0.5 = -5 to the vertical speed, and x is about 1 +
  // 5 * 0.5 = 3.5. The height is only checked for its direction, as its exact value depends on how
  // the step is integrated.
  e->Simulate(0.5f);
  for (const engine::Particle& p : e->Particles()) {
    EXPECT_NEAR(p.velocity.y, -5.0f, 1e-4f);
    EXPECT_LT(p.position.y, 2.0f);
    EXPECT_GT(p.position.x, 3.0f);
  }
  // A wide cone stays inside its angle.
  e->Clear();
  // Turned back so that the cone's axis is world +y; the dot product below then is the cosine of
  // the angle to that axis, at least about 0.866 for 30 degrees.
  e->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
  e->Spread = 30.0f;
  e->Burst(200);
  for (const engine::Particle& p : e->Particles())
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), glm::vec3(0.0f, 1.0f, 0.0f)), std::cos(glm::radians(30.0f)) - 1e-4f);
}

TEST(ParticleEmitter, ColourAndSizeFollowTheLife) {
  testutil::TestWorld world;
  ParticleEmitter* e = MakeEmitter(world);
  e->StartColor = {1.0f, 0.0f, 0.0f, 1.0f};
  e->EndColor = {0.0f, 0.0f, 1.0f, 0.0f};
  e->StartSize = 0.4f;
  e->EndSize = 0.0f;
  e->Lifetime = 2.0f;
  e->LifetimeJitter = 0.0f;
  e->Burst(1);
  // Half of the 2 s life: the size is midway from 0.4 to 0, and the colour midway from red to
  // blue.
  e->Simulate(1.0f);
  const engine::Particle& p = e->Particles().front();
  EXPECT_NEAR(e->SizeOf(p), 0.2f, 1e-5f);
  EXPECT_NEAR(e->ColorOf(p).r, 0.5f, 1e-5f);
  EXPECT_NEAR(e->ColorOf(p).b, 0.5f, 1e-5f);

  // Palette pieces keep their colour and only fade at the end.
  e->Clear();
  e->Palette = {{0.1f, 0.2f, 0.3f, 1.0f}, {0.9f, 0.8f, 0.7f, 1.0f}};
  // Forty picks from two colours make it practically certain that both turn up, and the fixed seed
  // keeps the outcome the same on each run.
  e->Burst(40);
  bool sawFirst = false, sawSecond = false;
  for (const engine::Particle& q : e->Particles()) {
    sawFirst = sawFirst || q.color.r == 0.1f;
    sawSecond = sawSecond || q.color.r == 0.9f;
    EXPECT_TRUE(q.color.r == 0.1f || q.color.r == 0.9f);
  }
  EXPECT_TRUE(sawFirst && sawSecond);
  e->Simulate(1.0f);
  EXPECT_FLOAT_EQ(e->ColorOf(e->Particles().front()).a, 1.0f);
  // At 1.99 s of 2 the piece has nearly faded but is still in the list, so front() is valid; a
  // full second here would have removed it.
  e->Simulate(0.99f);
  EXPECT_LT(e->ColorOf(e->Particles().front()).a, 0.1f);
}

TEST(ParticleEmitter, RateEmitsOverTheDurationThenStops) {
  testutil::TestWorld world;
  ParticleEmitter* e = MakeEmitter(world);
  e->Rate = 100.0f;
  e->Duration = 0.5f;
  // Longer than the whole test, so no particle dies and the list size equals the number emitted.
  e->Lifetime = 10.0f;
  e->LifetimeJitter = 0.0f;
  e->Play();
  for (int i = 0; i < 60; ++i) e->Simulate(1.0f / 60.0f);
  // 100 per second for 0.5 s gives 50, though the steps cover a full second. The tolerance of one
  // allows for how fractions of a particle fall on the steps.
  EXPECT_NEAR(static_cast<int>(e->Particles().size()), 50, 1);
  EXPECT_FALSE(e->IsEmitting());
  // Looping keeps going until stopped.
  e->Clear();
  e->Looping = true;
  e->Play();
  // Two seconds at 100 per second, four times the duration. The default MaxParticles has to leave
  // room for these 200.
  for (int i = 0; i < 120; ++i) e->Simulate(1.0f / 60.0f);
  EXPECT_NEAR(static_cast<int>(e->Particles().size()), 200, 1);
  e->Stop();
  // Would add about 50 more if the emitter were still running; those already out live on.
  e->Simulate(0.5f);
  EXPECT_NEAR(static_cast<int>(e->Particles().size()), 200, 1);
}

TEST(ParticleEmitter, ActivationBurstsAndDeactivationClears) {
  testutil::TestWorld world;
  ParticleEmitter* e = MakeEmitter(world, true);
  // 40 is the default BurstCount, which this test has not changed yet.
  EXPECT_EQ(e->Particles().size(), 40u) << "the confetti plays when its object is activated";
  e->Object().SetActive(false);
  EXPECT_TRUE(e->Particles().empty());
  e->BurstCount = 25;
  e->Object().SetActive(true);
  EXPECT_EQ(e->Particles().size(), 25u) << "and again at every later activation";
  e->PlayOnEnable = false;
  e->Object().SetActive(false);
  e->Object().SetActive(true);
  EXPECT_TRUE(e->Particles().empty());
}

TEST(ParticleEmitter, FramesMoveParticlesInScaledTime) {
  testutil::TestWorld world;
  ParticleEmitter* e = MakeEmitter(world);
  e->Gravity = {0.0f, 0.0f, 0.0f};
  e->Drag = 0.0f;
  e->Burst(1);
  world.Step(1.0f / 60.0f);
  const glm::vec3 moved = e->Particles().front().position;
  EXPECT_GT(glm::length(moved), 0.0f);
  world.GetTime().SetTimeScale(0.0f);
  world.Step(1.0f / 60.0f);
  // Compared exactly, since a step of zero scaled time must not move a particle at all.
  EXPECT_EQ(e->Particles().front().position, moved) << "a paused game holds its particles";
  world.GetTime().SetTimeScale(1.0f);
}

TEST(ParticleEmitter, SameSeedSameBurstAndTheGameRandomIsUntouched) {
  testutil::TestWorld world;
  // Read before the emitters are made, so that draws during their creation would count too.
  const uint64_t draws = engine::Random::DrawCount();
  ParticleEmitter* a = MakeEmitter(world);
  ParticleEmitter* b = MakeEmitter(world);
  ParticleEmitter* c = MakeEmitter(world);
  c->Seed = 8;
  // MakeEmitter has already activated the emitter with seed 7, so creation is run again by hand to
  // take up the new seed.
  c->OnCreate();
  for (ParticleEmitter* e : {a, b, c}) e->Burst(5);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(a->Particles()[i].velocity, b->Particles()[i].velocity);
    EXPECT_NE(a->Particles()[i].velocity, c->Particles()[i].velocity);
  }
  EXPECT_EQ(engine::Random::DrawCount(), draws);
}

TEST(ParticleEmitter, BadNumbersFromATemplateNeverBreakTheSimulation) {
  testutil::TestWorld world;
  ParticleEmitter* e = MakeEmitter(world);
  e->Speed = std::numeric_limits<float>::quiet_NaN();
  e->Spread = std::numeric_limits<float>::infinity();
  e->Gravity = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
  e->Lifetime = -1.0f;
  e->Burst(10);
  e->Simulate(std::numeric_limits<float>::quiet_NaN());
  // An ordinary step after the NaN one, to show that no bad value was kept and spreads into the
  // positions now.
  e->Simulate(0.005f);
  // A NaN or infinity in one coordinate makes the sum not finite, so a single test covers all
  // three.
  for (const engine::Particle& p : e->Particles()) EXPECT_TRUE(std::isfinite(p.position.x + p.position.y + p.position.z));
}

TEST(GraphicsComponents, TemplatesSetTheirFieldsByName) {
  testutil::TestWorld world;
  std::string error;
  const auto t = engine::ObjectTemplate::Parse(R"({"name": "Fx", "components": [
      {"type": "ParticleEmitter", "fields": {"BurstCount": 12, "Confetti": true, "Palette": [[1, 0, 0, 1], [0, 1, 0, 1]],
                                             "Gravity": [0, -2, 0], "PlayOnEnable": true}},
      {"type": "TextMesh", "fields": {"Text": "$ 10", "FontSize": 0.3, "Billboard": false, "Alignment": 4}}]})",
                                               "Fx.json", testutil::AllTypes(), nullptr, error);
  ASSERT_TRUE(t) << error;
  engine::GameObject* o = t->Instantiate(world);
  auto* fx = o->GetComponent<ParticleEmitter>();
  ASSERT_NE(fx, nullptr);
  // A burst before the fields were applied would have used the default count of 40 and not the
  // template's 12.
  EXPECT_EQ(fx->Particles().size(), 12u) << "played once its fields were set";
  EXPECT_TRUE(fx->Confetti);
  EXPECT_EQ(fx->Palette.size(), 2u);
  for (const engine::Particle& p : fx->Particles()) EXPECT_TRUE(p.color == glm::vec4(1, 0, 0, 1) || p.color == glm::vec4(0, 1, 0, 1));
  auto* text = o->GetComponent<engine::TextMesh>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, "$ 10");
  EXPECT_FLOAT_EQ(text->FontSize, 0.3f);
  EXPECT_FALSE(text->Billboard);
}

}  // namespace
