#pragma once
// A fixed-size ring of float samples whose average smooths a stream. A sample of weight w takes
// trunc((size - 1) * w) + 1 consecutive slots: weight 0 one slot, weight 1 the whole ring.
#include <span>
#include <vector>

namespace Varnox {

class WeightedValue {
 public:
  // size is the number of slots, all starting at 0. A size below 1 is a caller error: it logs
  // one error and the ring gets a single slot, so nothing divides or indexes by zero.
  explicit WeightedValue(int size);

  // Writes value into the next slots, oldest first, wrapping. A negative weight records nothing;
  // a NaN weight records nothing and logs an error; a weight whose copy count passes the ring
  // size simply fills the ring (and advances the write index by copies modulo size).
  void AddWeightedValue(float value, float weight);

  // Sum of every slot, in slot order and in float, divided by the size. Unwritten slots count as 0.
  [[nodiscard]] float GetWeightedValue() const;

  [[nodiscard]] std::span<const float> Values() const { return m_WeightedValues; }
  [[nodiscard]] int Index() const { return m_WeightedValuesIndex; }

 private:
  std::vector<float> m_WeightedValues;
  int m_WeightedValuesIndex = 0;
};

}  // namespace Varnox
