#include "util/weighted_value.h"

#include <cmath>
#include <cstdint>

#include "engine/core/log.h"

namespace Varnox {
namespace {

// trunc(product) + 1 with the product in float, saturated so that a huge or infinite weight
// stays a (very large) positive count instead of overflowing an int.
int64_t CopyCount(float product) {
  constexpr float kLimit = 4.0e18f;  // below INT64_MAX, far above any ring size
  if (product >= kLimit) return static_cast<int64_t>(kLimit);
  if (product <= -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(product) + 1;  // the cast truncates toward zero
}

}  // namespace

WeightedValue::WeightedValue(int size) {
  if (size < 1) {
    engine::Log::Errorf("WeightedValue: size {} is below 1; using 1 slot", size);
    size = 1;
  }
  m_WeightedValues.assign(static_cast<size_t>(size), 0.0f);
}

void WeightedValue::AddWeightedValue(float value, float weight) {
  if (std::isnan(weight)) {
    engine::Log::Errorf("WeightedValue: weight is not a number; sample {} ignored", value);
    return;
  }
  const int64_t size = static_cast<int64_t>(m_WeightedValues.size());
  // A single slot takes every sample, even of infinite weight (0 * inf would be NaN).
  const float product = size == 1 ? 0.0f : static_cast<float>(size - 1) * weight;
  const int64_t copies = CopyCount(product);
  if (copies < 1) return;
  // Writing more than size copies only overwrites earlier copies: the ring ends up full of
  // value and the index ends where copies writes would have left it.
  const int64_t writes = copies < size ? copies : size;
  int64_t index = m_WeightedValuesIndex;
  for (int64_t i = 0; i < writes; ++i) {
    m_WeightedValues[static_cast<size_t>(index)] = value;
    index = (index + 1) % size;
  }
  m_WeightedValuesIndex = static_cast<int>((m_WeightedValuesIndex + copies % size) % size);
}

float WeightedValue::GetWeightedValue() const {
  float sum = 0.0f;
  for (float v : m_WeightedValues) sum += v;
  return sum / static_cast<float>(m_WeightedValues.size());
}

}  // namespace Varnox
