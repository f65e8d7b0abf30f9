/*
 * Uses the preset's value as an index into kResolutionPresets, with a range check first, so 12
 * returns "12".
 */
#include "shared/resolution_preset.h"

std::string ToString(ResolutionPreset preset) {
  const int index = static_cast<int>(preset);
  if (index < 0 || index >= static_cast<int>(kResolutionPresets.size())) return std::to_string(index);
  return std::string(kResolutionPresets[static_cast<size_t>(index)].Name);
}
