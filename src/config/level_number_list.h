#pragma once
// The level numbers collected by the level-order and level-filter parsers: kept in the order of
// their first appearance, without repeats. The numbers already listed are also kept as sorted,
// disjoint runs, so "already listed?" is a logarithmic lookup and a range appends its new numbers
// without testing them one by one: long orders and wide ranges stay linear.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Varnox {

class LevelNumberList {
 public:
  // All ranges of one text together may span at most this many numbers (repeats counted). It lies
  // far above any real level count and bounds the work and memory a single text can cause: without
  // it "1-2000000000" would build two billion numbers.
  static constexpr int64_t kMaxRangeNumbers = 10000;

  // Appends `number` unless it is already listed.
  void Add(int32_t number);
  // Appends first, first±1, ..., last (descending when first > last), both ends included, skipping
  // numbers already listed. Returns false and adds nothing when the span would take the ranges of
  // this list past kMaxRangeNumbers.
  [[nodiscard]] bool AddRange(int32_t first, int32_t last);

  [[nodiscard]] const std::vector<int32_t>& Numbers() const { return m_Numbers; }
  [[nodiscard]] std::vector<int32_t> Take() && { return std::move(m_Numbers); }

 private:
  // Appends the numbers of [low, high] not yet listed, from high down when `descending`.
  void Append(int64_t low, int64_t high, bool descending);

  std::vector<int32_t> m_Numbers;
  std::map<int64_t, int64_t> m_Runs;  // first -> last of each run of listed numbers; runs never touch
  int64_t m_RangeNumbers = 0;
};

}  // namespace Varnox
