#pragma once
// A simple particle effect (hand sparkles, confetti): bursts of particles that fly out of the
// object, fall under gravity, shrink and fade. Simulation is plain data here, so it runs and is
// tested headless; the GL renderer draws the live particles as camera-facing quads.
//
// Particles live in world space: moving the emitter does not drag particles already emitted.
// Time is game time (slowed by the time scale) unless UnscaledTime is set. The emitter draws its
// random numbers from its own generator (seeded by Seed), never from the game's, so effects do
// not shift the game's random sequence.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine {

struct Particle {
  glm::vec3 position{0.0f};  // world units
  glm::vec3 velocity{0.0f};  // world units per second
  glm::vec4 color{1.0f};     // the particle's own colour (palette pick or StartColor)
  float age = 0.0f;          // seconds
  float lifetime = 1.0f;     // seconds
  float rotation = 0.0f;     // radians, around the view axis
  float spin = 0.0f;         // radians per second
  float phase = 0.0f;        // confetti flutter phase, radians

  [[nodiscard]] float Progress() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

class ParticleEmitter : public Component {
 public:
  // Emission.
  bool PlayOnEnable = true;     // a burst of BurstCount whenever the object becomes active
  int BurstCount = 40;
  float Rate = 0.0f;            // particles per second while playing (0: bursts only)
  bool Looping = false;         // with Rate > 0: keep emitting until Stop()
  float Duration = 1.0f;        // seconds of Rate emission when not looping
  int MaxParticles = 512;       // extra particles of a burst are dropped
  float Radius = 0.0f;          // particles start anywhere in this sphere around the object
  // Motion.
  glm::vec3 Direction{0.0f, 1.0f, 0.0f};  // local axis of the emission cone
  float Spread = 35.0f;         // half-angle of the cone, degrees (180: every direction)
  float Speed = 4.0f;           // world units per second
  float SpeedJitter = 0.4f;     // fraction of Speed, +-
  glm::vec3 Gravity{0.0f, -9.81f, 0.0f};
  float Drag = 0.5f;            // per second: velocity loses this fraction each second
  // Look.
  float Lifetime = 1.2f;        // seconds
  float LifetimeJitter = 0.3f;  // fraction, +-
  float StartSize = 0.15f;      // world units
  float EndSize = 0.0f;
  glm::vec4 StartColor{1.0f, 0.9f, 0.3f, 1.0f};
  // Colour at the end of life. With a Palette the pieces keep their colour and only this alpha
  // is blended in, so they fade out.
  glm::vec4 EndColor{1.0f, 1.0f, 1.0f, 0.0f};
  std::vector<glm::vec4> Palette;  // when not empty, each particle picks one colour of it
  bool Confetti = false;        // flat paper pieces that spin and flutter instead of soft dots
  // Drawn with the screen's UI instead of with the scene: at its ParticleLayer (over a panel's
  // dimmed backdrop, under its text and buttons), or over the whole UI when none is shown.
  bool AboveUi = false;
  bool UnscaledTime = false;
  int Seed = 0;                 // 0: derived from the object

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;  // stops and clears: a later activation starts afresh

  // Takes room for MaxParticles particles now, so that no burst allocates. OnCreate does it;
  // the owner of an emitter whose object starts inactive (OnCreate then waits for its first
  // activation, in play) calls it at load.
  void ReserveParticles();
  void OnUpdate() override;

  // Emits `count` particles at once (up to MaxParticles alive).
  void Burst(int count);
  // Starts Rate emission (and a burst of BurstCount when Rate is 0).
  void Play();
  void Stop();  // stops emitting; live particles finish their life
  void Clear();  // removes every live particle
  // Advances every particle by `dt` seconds and emits what Rate asks for. OnUpdate calls it.
  void Simulate(float dt);

  [[nodiscard]] const std::vector<Particle>& Particles() const { return m_Particles; }
  [[nodiscard]] bool IsEmitting() const { return m_Emitting; }
  [[nodiscard]] bool IsAlive() const { return m_Emitting || !m_Particles.empty(); }
  // The colour and size a particle shows now.
  [[nodiscard]] glm::vec4 ColorOf(const Particle& p) const;
  [[nodiscard]] float SizeOf(const Particle& p) const;

 private:
  void Emit();
  [[nodiscard]] float NextFloat();  // [0, 1)
  [[nodiscard]] float Jitter(float fraction) { return 1.0f + fraction * (NextFloat() * 2.0f - 1.0f); }
  [[nodiscard]] glm::vec3 ConeDirection();

  std::vector<Particle> m_Particles;
  uint32_t m_Rng = 0;
  bool m_Emitting = false;
  float m_EmitClock = 0.0f;  // seconds of Rate emission so far
  float m_EmitDebt = 0.0f;   // fractional particles owed by Rate
};
PP_COMPONENT_TYPE(ParticleEmitter);

}  // namespace engine
