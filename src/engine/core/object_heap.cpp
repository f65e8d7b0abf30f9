#include "engine/core/object_heap.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/sanitizer.h"

namespace engine {

constinit thread_local detail::ObjectHeap detail::g_ObjectHeap;

namespace {

constexpr bool kPassThrough = kAddressSanitizer;
constexpr size_t kStep = detail::kObjectHeapStep;
constexpr size_t kChunk = 256 * 1024;
constexpr size_t ClassOf(size_t bytes) { return detail::ObjectHeapClassOf(bytes); }

// A block of `bytes` (a multiple of kStep) from the newest chunk. The rest of a chunk too small for
// it becomes one free block of its own size, so nothing is lost.
char* Carve(size_t bytes) {
  detail::ObjectHeap& heap = detail::g_ObjectHeap;
  if (heap.chunkLeft < bytes) {
    if (heap.chunkLeft >= kStep) ObjectFree(heap.chunk, heap.chunkLeft);
    heap.chunk = static_cast<char*>(std::malloc(kChunk));
    if (!heap.chunk) {
      heap.chunkLeft = 0;
      throw std::bad_alloc();
    }
    heap.chunkLeft = kChunk;
  }
  char* block = heap.chunk;
  heap.chunk += bytes;
  heap.chunkLeft -= bytes;
  return block;
}

}  // namespace

void* detail::ObjectAllocSlow(size_t bytes) {
  if (kPassThrough || bytes > kObjectHeapLargest) return ::operator new(bytes);
  // The inline path found the class's free list empty (blocks are per thread: none came since).
  return Carve((ClassOf(bytes) + 1) * kStep);
}

void detail::ObjectFreeSlow(void* block, size_t bytes) {
#if defined(__cpp_sized_deallocation)
  ::operator delete(block, bytes);  // the sanitizer checks the size against the allocation's
#else
  (void)bytes;
  ::operator delete(block);
#endif
}

}  // namespace engine
