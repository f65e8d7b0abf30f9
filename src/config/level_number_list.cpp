#include "config/level_number_list.h"

namespace Varnox {

void LevelNumberList::Add(int32_t number) {
  if (m_Listed.insert(number).second) m_Numbers.push_back(number);
}

bool LevelNumberList::AddRange(int32_t first, int32_t last) {
  // 64-bit arithmetic: a range may end at the 32-bit limits.
  const int64_t step = first <= last ? 1 : -1;
  const int64_t span = (int64_t{last} - first) * step + 1;
  if (span > kMaxRangeNumbers - m_RangeNumbers) return false;
  m_RangeNumbers += span;
  for (int64_t n = first;; n += step) {
    Add(static_cast<int32_t>(n));
    if (n == last) return true;
  }
}

}  // namespace Varnox
