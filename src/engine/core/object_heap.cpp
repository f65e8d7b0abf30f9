#include "engine/core/object_heap.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/sanitizer.h"

namespace engine {
namespace {

constexpr bool kPassThrough = kAddressSanitizer;

constexpr size_t kStep = 16;
constexpr size_t kClasses = kObjectHeapLargest / kStep;  // class k holds blocks of (k + 1) * kStep bytes
constexpr size_t kChunk = 256 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Each class's free blocks are a queue: taken in the order they were freed. A level is freed in
// the order it was made, so the next level's objects take the blocks of the one before in the
// same order and lie as the first did, an instance's parts side by side (a stack would turn the
// layout around at every change, and the classes would drift apart).
struct FreeList {
  FreeBlock* head = nullptr;
  FreeBlock* tail = nullptr;
};

struct Heap {
  FreeList free[kClasses];
  char* chunk = nullptr;  // the unused end of the newest chunk
  size_t chunkLeft = 0;
};
// One per thread, so a block costs no lock. Constant-initialised and never destroyed: static
// objects may free blocks at exit.
constinit thread_local Heap g_Heap;

constexpr size_t ClassOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

void Push(size_t k, void* block) {
  auto* b = static_cast<FreeBlock*>(block);
  b->next = nullptr;
  FreeList& list = g_Heap.free[k];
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
  if (g_Heap.chunkLeft < bytes) {
    if (g_Heap.chunkLeft >= kStep) Push(ClassOf(g_Heap.chunkLeft), g_Heap.chunk);
    g_Heap.chunk = static_cast<char*>(std::malloc(kChunk));
    if (!g_Heap.chunk) {
      g_Heap.chunkLeft = 0;
      throw std::bad_alloc();
    }
    g_Heap.chunkLeft = kChunk;
  }
  char* block = g_Heap.chunk;
  g_Heap.chunk += bytes;
  g_Heap.chunkLeft -= bytes;
  return block;
}

}  // namespace

void* ObjectAlloc(size_t bytes) {
  if (kPassThrough || bytes > kObjectHeapLargest) return ::operator new(bytes);
  const size_t k = ClassOf(bytes);
  FreeList& list = g_Heap.free[k];
  if (FreeBlock* b = list.head) {
    list.head = b->next;
    if (!list.head) {
      list.tail = nullptr;
    } else {
#if defined(__GNUC__) || defined(__clang__)
      // The next block of the class is taken soon (a level takes thousands in a row) and its
      // link is read then: fetch it now rather than wait for it in turn.
      __builtin_prefetch(list.head, 1);
#endif
    }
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
