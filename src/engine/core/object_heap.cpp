#include "engine/core/object_heap.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/sanitizer.h"

namespace engine {

constinit thread_local detail::ObjectHeap detail::g_ObjectHeap;

namespace {

using detail::FreeBlock;
using detail::FreeList;
constexpr bool kPassThrough = kAddressSanitizer;
constexpr size_t kStep = detail::kObjectHeapStep;
constexpr size_t kChunk = 256 * 1024;
constexpr size_t ClassOf(size_t bytes) { return detail::ObjectHeapClassOf(bytes); }

void Push(size_t k, void* block) {
  auto* b = static_cast<FreeBlock*>(block);
  b->next = nullptr;
  FreeList& list = detail::g_ObjectHeap.free[k];
  if (list.tail) {
    list.tail->next = b;
  } else {
    list.head = b;
  }
  list.tail = b;
}

// A block of `bytes` (a multiple of kStep) from the newest chunk. The rest of a chunk too small for
// it becomes one free block of its own size, so nothing is lost.
char* Carve(size_t bytes) {
  if (detail::g_ObjectHeap.chunkLeft < bytes) {
    if (detail::g_ObjectHeap.chunkLeft >= kStep) Push(ClassOf(detail::g_ObjectHeap.chunkLeft), detail::g_ObjectHeap.chunk);
    detail::g_ObjectHeap.chunk = static_cast<char*>(std::malloc(kChunk));
    if (!detail::g_ObjectHeap.chunk) {
      detail::g_ObjectHeap.chunkLeft = 0;
      throw std::bad_alloc();
    }
    detail::g_ObjectHeap.chunkLeft = kChunk;
  }
  char* block = detail::g_ObjectHeap.chunk;
  detail::g_ObjectHeap.chunk += bytes;
  detail::g_ObjectHeap.chunkLeft -= bytes;
  return block;
}

}  // namespace

void* detail::ObjectAllocSlow(size_t bytes) {
  if (kPassThrough || bytes > kObjectHeapLargest) return ::operator new(bytes);
  const size_t k = ClassOf(bytes);
  FreeList& list = detail::g_ObjectHeap.free[k];
  if (FreeBlock* b = list.head) {  // a block freed since the caller looked
    list.head = b->next;
    if (!list.head) list.tail = nullptr;
    return b;
  }
  return Carve((k + 1) * kStep);
}

void ObjectFree(void* block, size_t bytes) {
  if (!block) return;
  if (kPassThrough || bytes > kObjectHeapLargest) {
#if defined(__cpp_sized_deallocation)
    ::operator delete(block, bytes);  // the sanitizer checks the size against the allocation's
#else
    ::operator delete(block);
#endif
    return;
  }
  Push(ClassOf(bytes), block);
}

}  // namespace engine
