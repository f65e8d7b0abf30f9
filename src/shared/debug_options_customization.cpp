/*
 * Keeps option ranges by name in one process-wide map.
 */
#include "shared/debug_options_customization.h"

std::map<std::string, DebugOptionRange, std::less<>>& DebugOptionsCustomization::Ranges() {
  // Built on first use, so a range can be added even during static initialisation.
  static std::map<std::string, DebugOptionRange, std::less<>> ranges;
  return ranges;
}

void DebugOptionsCustomization::AddOptionRange(std::string_view name, double min, double max) {
  Ranges().insert_or_assign(std::string(name), DebugOptionRange(min, max));
}

std::optional<DebugOptionRange> DebugOptionsCustomization::GetOptionRange(std::string_view name) {
  const auto& ranges = Ranges();
  // The map's transparent comparator takes the string_view without building a string.
  const auto it = ranges.find(name);
  if (it == ranges.end()) return std::nullopt;
  return it->second;
}
