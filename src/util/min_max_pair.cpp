/*
 * Draws from and clamps to a float range; a not-a-number value passes Clamp unchanged.
 */
#include "util/min_max_pair.h"

#include "engine/core/random.h"

namespace Varnox {

float MinMaxPair::RandomValue() const { return engine::Random::Range(Min, Max); }

float MinMaxPair::Clamp(float value) const {
  if (value < Min) return Min;
  if (value > Max) return Max;
  return value;
}

}  // namespace Varnox
