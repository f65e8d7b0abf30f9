/*
 * Spawns, moves and retires the particles of one emitter on the CPU. Play either starts timed
 * emission or fires a single burst; OnUpdate then passes the frame's time to Simulate, which ages
 * and moves live particles, removes expired ones and turns Rate into whole new particles. All
 * spawning goes through Burst, which enforces MaxParticles, and then Emit. Random choices come
 * from m_Rng, so the order of draws in Emit is part of what a fixed Seed reproduces.
 */
#include "engine/graphics/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/time/time.h"

namespace engine {
namespace {

// FNV-1a with the salt mixed into the start value. Zero is replaced because a xorshift generator
// never leaves it.
uint32_t HashName(std::string_view s, uint32_t salt) {
  uint32_t h = 2166136261u ^ salt;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h != 0 ? h : 0x9E3779B9u;
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void ParticleEmitter::OnCreate() {
  // The handle index as salt gives emitters that share a name different sequences.
  m_Rng = Seed != 0 ? static_cast<uint32_t>(Seed) : HashName(Object().Name(), Object().Handle().index);
  ReserveParticles();
}

void ParticleEmitter::ReserveParticles() {
  // Room for every particle the emitter may hold, so a burst in play allocates nothing.
  m_Particles.reserve(static_cast<size_t>(std::clamp(MaxParticles, 0, 1 << 16)));
}

void ParticleEmitter::OnEnable() {
  if (PlayOnEnable) Play();
}

void ParticleEmitter::OnDisable() {
  Stop();
  Clear();
}

void ParticleEmitter::OnUpdate() {
  const TimeState& time = GetWorld().GetTime();
  Simulate(UnscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime());
}

float ParticleEmitter::NextFloat() {
  // xorshift32: small, fast and good enough for visual noise.
  if (m_Rng == 0) m_Rng = 0x9E3779B9u;
  m_Rng ^= m_Rng << 13;
  m_Rng ^= m_Rng >> 17;
  m_Rng ^= m_Rng << 5;
  // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, below 1.
  return static_cast<float>(m_Rng >> 8) * (1.0f / 16777216.0f);
}

glm::vec3 ParticleEmitter::ConeDirection() {
  glm::vec3 axis = GetTransform().Rotation() * Direction;
  const float len = glm::length(axis);
  // A zero or non-finite Direction falls back to world up.
  axis = std::isfinite(len) && len > 1e-6f ? axis / len : glm::vec3(0.0f, 1.0f, 0.0f);
  // Uniform over the spherical cap of half-angle Spread around the axis.
  const float spread = glm::radians(std::clamp(Finite(Spread, 0.0f), 0.0f, 180.0f));
  // Equal steps of the cosine cover equal areas of a sphere. Spread 180 gives 1 - 2r, from 1 down
  // to -1, the whole sphere; Spread 0 gives 1, the axis itself.
  const float cosTheta = 1.0f - NextFloat() * (1.0f - std::cos(spread));
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = NextFloat() * glm::two_pi<float>();
  // The helper must not be parallel to the axis, or the cross product vanishes and cannot be
  // normalised.
  const glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 u = glm::normalize(glm::cross(helper, axis));
  const glm::vec3 v = glm::cross(axis, u);
  return axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
}

void ParticleEmitter::Emit() {
  Particle p;
  glm::vec3 offset(0.0f);
  const float radius = std::max(0.0f, Finite(Radius, 0.0f));
  if (radius > 0.0f) {
    // Rejection sampling keeps the start points uniform inside the sphere.
    for (int i = 0; i < 8; ++i) {
      offset = glm::vec3(NextFloat(), NextFloat(), NextFloat()) * 2.0f - 1.0f;
      if (glm::dot(offset, offset) <= 1.0f) break;
    }
    offset *= radius;
  }
  p.position = GetTransform().Position() + offset;
  p.velocity = ConeDirection() * Finite(Speed, 0.0f) * Jitter(SpeedJitter);
  // With the defaults, 1.2 s and 0.3 jitter, lives run from 0.84 to 1.56 s. The floor keeps
  // Progress from dividing by zero.
  p.lifetime = std::max(0.01f, Finite(Lifetime, 1.0f) * Jitter(LifetimeJitter));
  if (!Palette.empty()) {
    const size_t i = std::min(Palette.size() - 1, static_cast<size_t>(NextFloat() * static_cast<float>(Palette.size())));
    p.color = Palette[i];
  } else {
    p.color = StartColor;
  }
  p.rotation = NextFloat() * glm::two_pi<float>();
  p.spin = (NextFloat() * 2.0f - 1.0f) * (Confetti ? 9.0f : 2.0f);
  p.phase = NextFloat() * glm::two_pi<float>();
  m_Particles.push_back(p);
}

void ParticleEmitter::Burst(int count) {
  // With 500 of 512 alive, Burst(40) emits 12. If MaxParticles was lowered below the live count,
  // room is negative and nothing is emitted.
  const int room = std::max(0, MaxParticles) - static_cast<int>(m_Particles.size());
  const int n = std::min(std::max(0, count), room);
  for (int i = 0; i < n; ++i) Emit();
}

void ParticleEmitter::Play() {
  // Playing again restarts the clock and the debt but keeps live particles.
  if (Rate > 0.0f && std::isfinite(Rate)) {
    m_Emitting = true;
    m_EmitClock = 0.0f;
    m_EmitDebt = 0.0f;
  } else {
    Burst(BurstCount);
  }
}

void ParticleEmitter::Stop() { m_Emitting = false; }

void ParticleEmitter::Clear() { m_Particles.clear(); }

void ParticleEmitter::Simulate(float dt) {
  if (!std::isfinite(dt) || dt <= 0.0f) return;
  // Drag 0.5 over 0.1 s keeps 0.95 of the velocity. The clamp stops a long step from reversing it.
  const float keep = std::clamp(1.0f - Finite(Drag, 0.0f) * dt, 0.0f, 1.0f);
  const glm::vec3 gravity = std::isfinite(Gravity.x + Gravity.y + Gravity.z) ? Gravity : glm::vec3(0.0f);
  for (Particle& p : m_Particles) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    p.phase += dt * 7.0f;
  }
  // Expired particles go before emission, so their places count as room in Burst. New ones are
  // added after the motion loop and first move in the next step.
  std::erase_if(m_Particles, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!m_Emitting) return;
  // The last step counts only up to Duration: at clock 0.95 of 1.0, a 0.1 s step emits for 0.05 s.
  const float emitDt = Looping ? dt : std::max(0.0f, std::min(dt, Finite(Duration, 0.0f) - m_EmitClock));
  m_EmitClock += dt;
  m_EmitDebt += Rate * emitDt;
  // The fraction carries over: Rate 25 at 0.1 s steps owes 2.5, emits 2, then owes 3.0 and emits
  // 3. Particles Burst drops for lack of room are not owed again.
  const int n = static_cast<int>(m_EmitDebt);
  m_EmitDebt -= static_cast<float>(n);
  Burst(n);
  if (!Looping && m_EmitClock >= Duration) m_Emitting = false;
}

glm::vec4 ParticleEmitter::ColorOf(const Particle& p) const {
  const float t = std::clamp(p.Progress(), 0.0f, 1.0f);
  if (!Palette.empty()) {
    // Hold the colour, fade out over the last third of the life.
    const float fade = std::clamp((t - 0.66f) / 0.34f, 0.0f, 1.0f);
    // EndColor.a scales the particle's own alpha here. At t = 0.83 fade is 0.5, so an end alpha of
    // 0 halves it.
    return {glm::vec3(p.color), p.color.a * glm::mix(1.0f, EndColor.a, fade)};
  }
  return glm::mix(p.color, EndColor, t);
}

float ParticleEmitter::SizeOf(const Particle& p) const {
  return std::max(0.0f, glm::mix(StartSize, EndSize, std::clamp(p.Progress(), 0.0f, 1.0f)));
}

// Burst is not registered by name; Play reaches it through BurstCount.
PP_COMPONENT_TYPE(ParticleEmitter) {
  t.Field("PlayOnEnable", &ParticleEmitter::PlayOnEnable);
  t.Field("BurstCount", &ParticleEmitter::BurstCount);
  t.Field("Rate", &ParticleEmitter::Rate);
  t.Field("Looping", &ParticleEmitter::Looping);
  t.Field("Duration", &ParticleEmitter::Duration);
  t.Field("MaxParticles", &ParticleEmitter::MaxParticles);
  t.Field("Radius", &ParticleEmitter::Radius);
  t.Field("Direction", &ParticleEmitter::Direction);
  t.Field("Spread", &ParticleEmitter::Spread);
  t.Field("Speed", &ParticleEmitter::Speed);
  t.Field("SpeedJitter", &ParticleEmitter::SpeedJitter);
  t.Field("Gravity", &ParticleEmitter::Gravity);
  t.Field("Drag", &ParticleEmitter::Drag);
  t.Field("Lifetime", &ParticleEmitter::Lifetime);
  t.Field("LifetimeJitter", &ParticleEmitter::LifetimeJitter);
  t.Field("StartSize", &ParticleEmitter::StartSize);
  t.Field("EndSize", &ParticleEmitter::EndSize);
  t.Field("StartColor", &ParticleEmitter::StartColor);
  t.Field("EndColor", &ParticleEmitter::EndColor);
  t.Field("Palette", &ParticleEmitter::Palette);
  t.Field("Confetti", &ParticleEmitter::Confetti);
  t.Field("AboveUi", &ParticleEmitter::AboveUi);
  t.Field("UnscaledTime", &ParticleEmitter::UnscaledTime);
  t.Field("Seed", &ParticleEmitter::Seed);
  t.Method("Play", &ParticleEmitter::Play);
  t.Method("Stop", &ParticleEmitter::Stop);
  t.Method("Clear", &ParticleEmitter::Clear);
}

}  // namespace engine
