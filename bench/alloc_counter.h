#pragma once
// A counting heap for benchmark binaries: every operator new of the process adds one to
// bench::Allocations(). Include it from exactly one .cpp of a binary: it replaces the global
// allocation functions.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<uint64_t> g_Allocations{0};
[[nodiscard]] inline uint64_t Allocations() { return g_Allocations.load(std::memory_order_relaxed); }
}  // namespace bench

// (GCC cannot see that this operator new and operator delete are a malloc/free pair.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  bench::g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
