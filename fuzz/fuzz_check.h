#pragma once
// Invariant checks shared by the fuzz targets: a broken invariant aborts, which libFuzzer reports as
// a crash and saves the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Checks are not what is being fuzzed: keeping coverage hooks out of their loops keeps them cheap
// and keeps their branches out of the fuzzer's feedback.
#if defined(__clang__)
#define FUZZ_CHECK_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_CHECK_NO_COVERAGE
#endif

namespace fuzz {

inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// True when no number occurs twice (a flat hash table, linear in the count).
FUZZ_CHECK_NO_COVERAGE inline bool NoRepeats(const std::vector<int32_t>& numbers) {
  constexpr int64_t kEmpty = INT64_MIN;
  size_t size = 16;
  while (size < numbers.size() * 2) size *= 2;
  const std::unique_ptr<int64_t[]> slots(new int64_t[size]);
  for (size_t i = 0; i < size; ++i) slots[i] = kEmpty;
  for (const int32_t number : numbers) {
    size_t i = (static_cast<uint32_t>(number) * 0x9E3779B97F4A7C15ull >> 32) & (size - 1);
    for (; slots[i] != kEmpty; i = (i + 1) & (size - 1)) {
      if (slots[i] == number) return false;
    }
    slots[i] = number;
  }
  return true;
}

}  // namespace fuzz
