#pragma once
// The game's sounds, made in code (nothing is loaded): mono samples in -1..1 at a given rate.
// Names are those of engine::Sounds ("jump", "land", "coin", "step", "death", "success",
// "click", "warning"). Deterministic: the same name and rate give the same samples.
#include <string_view>
#include <vector>

namespace engine {

// Empty for an unknown name.
[[nodiscard]] std::vector<float> SynthesizeSound(std::string_view name, int sampleRate);
[[nodiscard]] const std::vector<std::string_view>& SynthesizedSoundNames();

}  // namespace engine
