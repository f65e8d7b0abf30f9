#pragma once
// Invariant checks shared by the fuzz targets: a broken invariant aborts, which libFuzzer reports as
// a crash and saves the input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Sorting a copy is far cheaper than a hash set under the sanitizers.
[[nodiscard]] inline bool NoRepeats(std::vector<int32_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
}

}  // namespace fuzz
