/*
 * Keeps two records of the same numbers in step: a vector in order of first appearance, and a map
 * of sorted runs that reveals repeats. Add settles one number by looking at the runs on either
 * side of it. AddRange checks the allowance shared by the ranges of one list, then lets Append
 * write just the gaps between runs.
 */
#include "config/level_number_list.h"

#include <algorithm>

namespace Varnox {

void LevelNumberList::Add(int32_t number) {
  // The common cases without the general merge: already listed, or joining the neighbouring runs.
  const auto next = m_Runs.upper_bound(number);
  const auto previous = next == m_Runs.begin() ? m_Runs.end() : std::prev(next);
  if (previous != m_Runs.end() && previous->second >= number) return;
  m_Numbers.push_back(number);
  const bool joinsPrevious = previous != m_Runs.end() && previous->second == int64_t{number} - 1;
  const bool joinsNext = next != m_Runs.end() && next->first == int64_t{number} + 1;
  if (joinsPrevious && joinsNext) {
    previous->second = next->second;
    m_Runs.erase(next);
  } else if (joinsPrevious) {
    previous->second = number;
  } else if (joinsNext) {
    const int64_t last = next->second;
    // A run is keyed by its first number, so growing it downwards means entering it again: adding
    // 4 to 5..7 gives 4..7.
    m_Runs.emplace_hint(m_Runs.erase(next), number, last);
  } else {
    m_Runs.emplace_hint(next, number, number);
  }
}

bool LevelNumberList::AddRange(int32_t first, int32_t last) {
  // 64-bit arithmetic: a range may end at the 32-bit limits.
  const int64_t low = std::min(first, last);
  const int64_t high = std::max(first, last);
  // Tested before anything changes: after 9999 range numbers, a span of 1 still passes and a span
  // of 2 is refused.
  if (high - low + 1 > kMaxRangeNumbers - m_RangeNumbers) return false;
  m_RangeNumbers += high - low + 1;
  Append(low, high, first > last);
  return true;
}

void LevelNumberList::Append(int64_t low, int64_t high, bool descending) {
  // The runs that overlap or touch [low, high], and the gaps between them.
  auto begin = m_Runs.upper_bound(low);
  if (begin != m_Runs.begin() && std::prev(begin)->second >= low - 1) --begin;
  std::vector<std::pair<int64_t, int64_t>> gaps;
  int64_t merged_low = low, merged_high = high, cursor = low;
  auto end = begin;
  // The cursor is the first number not yet settled. With 2..4 and 7..8 listed, appending 3..9
  // finds the gaps 5..6 and 9..9 and leaves one run 2..9; descending, the list gains 9, 6, 5.
  for (; end != m_Runs.end() && end->first <= high + 1; ++end) {
    if (end->first > cursor) gaps.emplace_back(cursor, end->first - 1);
    cursor = std::max(cursor, end->second + 1);
    merged_low = std::min(merged_low, end->first);
    merged_high = std::max(merged_high, end->second);
  }
  if (cursor <= high) gaps.emplace_back(cursor, high);
  m_Runs.erase(begin, end);
  m_Runs.emplace(merged_low, merged_high);

  if (descending) std::reverse(gaps.begin(), gaps.end());
  for (const auto& [from, to] : gaps) {
    const size_t at = m_Numbers.size();
    m_Numbers.resize(at + static_cast<size_t>(to - from + 1));
    for (size_t i = at; i < m_Numbers.size(); ++i) {
      const auto offset = static_cast<int64_t>(i - at);
      m_Numbers[i] = static_cast<int32_t>(descending ? to - offset : from + offset);
    }
  }
}

}  // namespace Varnox
