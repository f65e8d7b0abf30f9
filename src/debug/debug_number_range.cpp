/*
 * Picks a number option's limits afresh on each call and returns registered ones without cutting
 * them to the type, so callers converting them must bound them.
 */
#include "debug/debug_number_range.h"

#include <algorithm>

#include "shared/debug_options_customization.h"

DebugNumberLimits ResolveNumberLimits(std::string_view displayName, double declaredMin, double declaredMax,
                                      double typeMin, double typeMax) {
  if (const auto registered = DebugOptionsCustomization::GetOptionRange(displayName))
    return {registered->Min, registered->Max};
  return {std::max(declaredMin, typeMin), std::min(declaredMax, typeMax)};
}
