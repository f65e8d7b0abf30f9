/*
 * Computes short sound effects as float samples at a requested rate, from sine oscillators,
 * filtered noise and decaying envelopes. SynthesizeSound looks the name up in a fixed table and
 * calls that sound's function, which fills a Synth buffer sample by sample and ends with Finish to
 * level it. Phases and filter states are locals and the noise restarts from the same seed in each
 * Synth, so the same name and rate repeat the same samples. An unknown name or a rate outside 8000
 * to 192000 gives an empty vector.
 */
#include "engine/platform/sdl/internal/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/services/audio.h"

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kPeak = 0.85f;

// Renders `seconds` of sound from f(t, dt) with a phase-accumulating oscillator helper.
class Synth {
 public:
  // m_Rate must stay declared before m_Out: members are initialised in that order and the length
  // is computed from it.
  Synth(int rate, float seconds) : m_Rate(static_cast<float>(rate)), m_Out(static_cast<size_t>(std::max(1.0f, seconds * m_Rate))) {}

  [[nodiscard]] size_t Size() const { return m_Out.size(); }
  [[nodiscard]] float T(size_t i) const { return static_cast<float>(i) / m_Rate; }
  [[nodiscard]] float Dt() const { return 1.0f / m_Rate; }
  float& At(size_t i) { return m_Out[i]; }
  // White noise in -1..1, repeatable.
  float Noise() {
    m_Seed = m_Seed * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly: 0 to 16777215 divided by 2^23 gives 0 to just under 2,
    // then 1 is taken off.
    return static_cast<float>(m_Seed >> 8) / 8388608.0f - 1.0f;
  }
  // Scales to the common peak and softens both ends against clicks.
  std::vector<float> Finish() {
    float peak = 0.0f;
    for (float v : m_Out) peak = std::max(peak, std::abs(v));
    // A silent buffer gets gain 0 instead of a division by zero.
    const float gain = peak > 0.0f ? kPeak / peak : 0.0f;
    // About 3 ms, 144 samples at 48000 Hz, held to half the buffer so the two ramps never overlap.
    const size_t fade = std::min(m_Out.size() / 2, static_cast<size_t>(m_Rate * 0.003f));
    for (size_t i = 0; i < m_Out.size(); ++i) {
      float g = gain;
      if (i < fade) g *= static_cast<float>(i) / static_cast<float>(fade);
      if (m_Out.size() - 1 - i < fade) g *= static_cast<float>(m_Out.size() - 1 - i) / static_cast<float>(fade);
      m_Out[i] *= g;
    }
    // Moves the buffer out of the Synth, so Finish must be the last call on it.
    return std::move(m_Out);
  }

 private:
  float m_Rate;
  std::vector<float> m_Out;
  uint32_t m_Seed = 12345u;
};

// A tone with a few harmonics; `phase` carries the oscillator across samples.
float Tone(float& phase, float freq, float dt, float h2, float h3) {
  // Adding up the phase, rather than computing it from freq * t, lets the frequency change between
  // samples without a jump in the wave. One subtraction is enough while freq stays below the
  // sample rate.
  phase += kTwoPi * freq * dt;
  if (phase > kTwoPi) phase -= kTwoPi;
  return std::sin(phase) + h2 * std::sin(2.0f * phase) + h3 * std::sin(3.0f * phase);
}

std::vector<float> Jump(int rate) {
  Synth s(rate, 0.32f);
  float lp1 = 0.0f, lp2 = 0.0f, phase = 0.0f;
  for (size_t i = 0; i < s.Size(); ++i) {
    // Here t runs from 0 to 1 over the sound; the other sounds keep it in seconds.
    const float t = s.T(i) / 0.32f;
    const float cutoff = 500.0f + 3200.0f * std::sin(t * 3.14159f);  // swells and falls
    const float a = 1.0f - std::exp(-kTwoPi * cutoff * s.Dt());
    lp1 += a * (s.Noise() - lp1);
    lp2 += a * (lp1 - lp2);
    // The difference between two cascaded low-pass stages leaves a band of noise around the
    // cutoff.
    const float band = lp1 - lp2;
    const float env = std::sin(std::min(1.0f, t) * 3.14159f);
    s.At(i) = env * (band * 2.2f + 0.18f * Tone(phase, 240.0f + 520.0f * t, s.Dt(), 0.0f, 0.0f));
  }
  return s.Finish();
}

std::vector<float> Land(int rate) {
  Synth s(rate, 0.3f);
  float phase = 0.0f, lp = 0.0f;
  for (size_t i = 0; i < s.Size(); ++i) {
    const float t = s.T(i);
    const float freq = 45.0f + 120.0f * std::exp(-t * 22.0f);
    lp += 0.08f * (s.Noise() - lp);
    s.At(i) = std::exp(-t * 13.0f) * Tone(phase, freq, s.Dt(), 0.2f, 0.0f) + 1.4f * std::exp(-t * 60.0f) * lp;
  }
  return s.Finish();
}

std::vector<float> Coin(int rate) {
  Synth s(rate, 0.34f);
  float phase = 0.0f;
  for (size_t i = 0; i < s.Size(); ++i) {
    const float t = s.T(i);
    // Both notes share one phase, so the pitch steps up without a break in the wave.
    const bool second = t >= 0.07f;
    const float freq = second ? 1318.5f : 987.8f;  // B5 then E6
    const float env = second ? std::exp(-(t - 0.07f) * 9.0f) : 0.8f;
    s.At(i) = env * Tone(phase, freq, s.Dt(), 0.0f, 0.25f);
  }
  return s.Finish();
}

std::vector<float> Step(int rate) {
  Synth s(rate, 0.09f);
  float phase = 0.0f;
  for (size_t i = 0; i < s.Size(); ++i) {
    const float t = s.T(i);
    s.At(i) = std::exp(-t * 42.0f) * Tone(phase, 700.0f, s.Dt(), 0.35f, 0.2f) + 0.3f * std::exp(-t * 400.0f) * s.Noise();
  }
  return s.Finish();
}

std::vector<float> Death(int rate) {
  Synth s(rate, 0.95f);
  float phase = 0.0f, lp = 0.0f;
  for (size_t i = 0; i < s.Size(); ++i) {
    const float t = s.T(i);
    const float freq = 110.0f + 420.0f * std::exp(-t * 2.6f);
    const float vibrato = 1.0f + 0.035f * std::sin(kTwoPi * 7.0f * t);
    const float raw = Tone(phase, freq * vibrato, s.Dt(), 0.5f, 0.33f);
    lp += 0.25f * (raw - lp);
    s.At(i) = lp * std::max(0.0f, 1.0f - t / 0.95f);
  }
  return s.Finish();
}

std::vector<float> Success(int rate) {
  Synth s(rate, 1.15f);
  // C5 E5 G5 C6: a rising arpeggio, the last note held.
  const std::pair<float, float> notes[] = {{0.0f, 523.25f}, {0.11f, 659.25f}, {0.22f, 783.99f}, {0.33f, 1046.5f}};
  float phases[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < s.Size(); ++i) {
    const float t = s.T(i);
    float v = 0.0f;
    for (int n = 0; n < 4; ++n) {
      // Each note has its own phase, since earlier notes still ring when the next one starts.
      const float local = t - notes[n].first;
      if (local < 0.0f) continue;
      const float decay = n == 3 ? 3.2f : 7.0f;
      const float env = std::min(1.0f, local / 0.006f) * std::exp(-local * decay);
      v += env * Tone(phases[n], notes[n].second, s.Dt(), 0.35f, 0.12f);
    }
    s.At(i) = v;
  }
  return s.Finish();
}

std::vector<float> Click(int rate) {
  Synth s(rate, 0.045f);
  float phase = 0.0f;
  for (size_t i = 0; i < s.Size(); ++i) s.At(i) = std::exp(-s.T(i) * 110.0f) * Tone(phase, 1250.0f, s.Dt(), 0.0f, 0.0f);
  return s.Finish();
}

std::vector<float> Warning(int rate) {
  Synth s(rate, 0.26f);
  float phase = 0.0f;
  for (size_t i = 0; i < s.Size(); ++i) {
    const float t = s.T(i);
    // Two 90 ms beeps with 60 ms between them; Tone is not called in the gap, so the phase waits
    // there.
    const bool on = t < 0.09f || (t >= 0.15f && t < 0.24f);
    s.At(i) = on ? Tone(phase, 880.0f, s.Dt(), 0.0f, 0.3f) * 0.8f : 0.0f;
  }
  return s.Finish();
}

using SynthFn = std::vector<float> (*)(int);
// The lookup and the list of names both read this table, so a new row reaches both.
const std::vector<std::pair<std::string_view, SynthFn>>& Table() {
  static const std::vector<std::pair<std::string_view, SynthFn>> table = {
      {Sounds::Jump, Jump},       {Sounds::Land, Land},         {Sounds::Coin, Coin},   {Sounds::Step, Step},
      {Sounds::Death, Death},     {Sounds::Success, Success},   {Sounds::Click, Click}, {Sounds::Warning, Warning},
  };
  return table;
}

}  // namespace

std::vector<float> SynthesizeSound(std::string_view name, int sampleRate) {
  if (sampleRate < 8000 || sampleRate > 192000) return {};
  for (const auto& [n, fn] : Table())
    if (n == name) return fn(sampleRate);
  return {};
}

const std::vector<std::string_view>& SynthesizedSoundNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const auto& [n, fn] : Table()) v.push_back(n);
    return v;
  }();
  return names;
}

}  // namespace engine
