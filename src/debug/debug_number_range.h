#pragma once
// The limits a debug panel number control gets when it binds an option:
//  1. the option's declared range intersected with the limits of its number type (the larger of
//     the two minimums, the smaller of the two maximums);
//  2. then, when DebugOptionsCustomization holds a range under the option's display name, that
//     range's Min and Max replace both limits outright (they may lie outside the declared range:
//     the "Level" option declares 1..75 but runs from 1 to the number of active levels).
#include <cstdint>
#include <limits>
#include <string_view>

struct DebugNumberLimits {
  double Min = 0.0;
  double Max = 0.0;

  // No value fits (a registered range with Min above Max, say 1..0 with no active levels, or a
  // limit that is not a number).
  [[nodiscard]] bool IsEmpty() const { return !(Min <= Max); }
  friend bool operator==(const DebugNumberLimits&, const DebugNumberLimits&) = default;
};

[[nodiscard]] DebugNumberLimits ResolveNumberLimits(std::string_view displayName, double declaredMin,
                                                    double declaredMax, double typeMin, double typeMax);

// The rule for a 32-bit integer option.
[[nodiscard]] inline DebugNumberLimits ResolveIntLimits(std::string_view displayName, double declaredMin,
                                                        double declaredMax) {
  return ResolveNumberLimits(displayName, declaredMin, declaredMax, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}
