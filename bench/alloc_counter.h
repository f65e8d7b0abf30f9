#pragma once
// A counting heap for benchmark binaries: every allocation of the process (operator new and the
// C allocator alike, so Bullet's and the standard library's count too) adds one to
// bench::Allocations(), and one to bench::ThreadAllocations() of the thread that made it.
// Include it from exactly one .cpp of a binary: it replaces the global allocation functions
// (glibc lets a program supply malloc and its family).
//
// To find what allocates, wrap the frames that should not in an AllocationWatch and run with
// PP_ALLOC_STACKS=N: the first N allocations inside a watch print their call stacks to stderr
// (raw addresses: `addr2line -f -C -e <binary> <offset>` names them). A watch made with
// Threads::Own reports the allocations of its own thread only (a program whose worker threads
// allocate by design).
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace bench {
inline std::atomic<uint64_t> g_Allocations{0};
[[nodiscard]] inline uint64_t Allocations() { return g_Allocations.load(std::memory_order_relaxed); }

namespace detail {
inline thread_local uint64_t t_Allocations = 0;
inline int g_StacksLeft = -1;  // -1: PP_ALLOC_STACKS not read yet
inline std::atomic<bool> g_Watching{false};
inline std::atomic<bool> g_WatchingOwnThread{false};
inline thread_local bool t_Watcher = false;
inline thread_local bool t_InReport = false;

inline void Report() {
  if (!g_Watching.load(std::memory_order_relaxed) || t_InReport) return;
  if (g_WatchingOwnThread.load(std::memory_order_relaxed) && !t_Watcher) return;
  if (g_StacksLeft < 0) {
    const char* n = std::getenv("PP_ALLOC_STACKS");
    g_StacksLeft = n ? std::atoi(n) : 0;
  }
  if (g_StacksLeft == 0) return;
  --g_StacksLeft;
  t_InReport = true;
  void* frames[24];
  const int depth = ::backtrace(frames, 24);
  static const char kHead[] = "-- allocation in a watched frame:\n";
  (void)!::write(2, kHead, sizeof kHead - 1);
  ::backtrace_symbols_fd(frames, depth, 2);
  t_InReport = false;
}
inline void Count() {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  ++t_Allocations;
  Report();
}
}  // namespace detail

// The allocations the calling thread made.
[[nodiscard]] inline uint64_t ThreadAllocations() { return detail::t_Allocations; }

// While one exists, allocations are reported as PP_ALLOC_STACKS asks.
class AllocationWatch {
 public:
  enum class Threads { All, Own };
  explicit AllocationWatch(Threads threads = Threads::All) {
    if (!detail::t_InReport) {
      // backtrace() loads its unwinder on first use, which allocates: do that outside a watch.
      static const bool primed = [] {
        void* f[1];
        detail::t_InReport = true;
        ::backtrace(f, 1);
        detail::t_InReport = false;
        return true;
      }();
      (void)primed;
    }
    detail::t_Watcher = true;
    detail::g_WatchingOwnThread = threads == Threads::Own;
    detail::g_Watching = true;
  }
  ~AllocationWatch() {
    detail::g_Watching = false;
    detail::t_Watcher = false;
  }
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;
};
}  // namespace bench

extern "C" {
void* malloc(size_t n) {
  bench::detail::Count();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  bench::detail::Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  bench::detail::Count();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t n) {
  bench::detail::Count();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  bench::detail::Count();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  bench::detail::Count();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
