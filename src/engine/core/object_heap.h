#pragma once
// A recycling heap for a scene's game objects, components and their lists. A level change frees
// and makes tens of thousands of them; the system allocator spends most of a change sorting its
// free chunks. Here a block comes from a free list of its exact size class (16-byte steps) or is
// carved from the newest chunk, and goes back to its list when freed: a few instructions each, no
// header (the caller gives the size back, as C++'s sized delete does), and a level's objects of
// one size sit side by side in the order they were made.
//
// Blocks are never given back to the system: a level change reuses the blocks of the level before.
// Blocks above kObjectHeapLargest bytes come from and go back to the global operator new. Each
// thread has free lists and a chunk of its own, so no lock is taken; a block freed on another
// thread than the one that made it joins the freeing thread's lists (chunks are never given back,
// so that is safe), and the free blocks of a thread that ends are not reused: threads other than
// the game thread should make few objects. Under AddressSanitizer every block goes to the global
// operator new, so the sanitizer still sees each one.
#include <cstddef>
#include <new>

#include "engine/core/sanitizer.h"

namespace engine {

inline constexpr size_t kObjectHeapLargest = 1024;

namespace detail {
inline constexpr size_t kObjectHeapStep = 16;
inline constexpr size_t kObjectHeapClasses = kObjectHeapLargest / kObjectHeapStep;  // class k: (k + 1) * 16 bytes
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
struct ObjectHeap {
  FreeList free[kObjectHeapClasses];
  char* chunk = nullptr;  // the unused end of the newest chunk
  size_t chunkLeft = 0;
};
// One per thread, so a block costs no lock. Constant-initialised and never destroyed: static
// objects may free blocks at exit.
extern constinit thread_local ObjectHeap g_ObjectHeap;
constexpr size_t ObjectHeapClassOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kObjectHeapStep; }
// A block when its class has no free one (or of the system's, for large blocks and sanitized builds).
[[nodiscard]] void* ObjectAllocSlow(size_t bytes);
// Gives a block of the system's back to it (large blocks, sanitized builds).
void ObjectFreeSlow(void* block, size_t bytes);
}  // namespace detail

// `bytes` must be given back unchanged to ObjectFree. Blocks are 16-byte aligned.
// Inline: a level's build takes tens of thousands of blocks, most of a size known where they are
// made (a class's `new`), so the class is found at compile time.
[[nodiscard]] inline void* ObjectAlloc(size_t bytes) {
  if (kAddressSanitizer || bytes > kObjectHeapLargest) return detail::ObjectAllocSlow(bytes);
  detail::FreeList& list = detail::g_ObjectHeap.free[detail::ObjectHeapClassOf(bytes)];
  detail::FreeBlock* b = list.head;
  if (!b) return detail::ObjectAllocSlow(bytes);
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
// Inline for the same reason: a level change frees as many blocks as the build takes, most of a
// size known where they are freed (a class's sized delete).
inline void ObjectFree(void* block, size_t bytes) {
  if (!block) return;
  if (kAddressSanitizer || bytes > kObjectHeapLargest) {
    detail::ObjectFreeSlow(block, bytes);
    return;
  }
  auto* b = static_cast<detail::FreeBlock*>(block);
  b->next = nullptr;
  detail::FreeList& list = detail::g_ObjectHeap.free[detail::ObjectHeapClassOf(bytes)];
  if (list.tail) {
    list.tail->next = b;
  } else {
    list.head = b;
  }
  list.tail = b;
}

// An allocator for the lists kept inside game objects (components, children).
template <typename T>
struct ObjectAllocator {
  using value_type = T;
  ObjectAllocator() = default;
  template <typename U>
  ObjectAllocator(const ObjectAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(ObjectAlloc(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { ObjectFree(p, n * sizeof(T)); }
  template <typename U>
  friend bool operator==(const ObjectAllocator&, const ObjectAllocator<U>&) {
    return true;
  }
};

// A base whose `new` and `delete` (also of subclasses, through a virtual destructor) use the heap.
// A type aligned beyond 16 bytes goes to the global operator new.
struct ObjectPooled {
  static void* operator new(size_t bytes) { return ObjectAlloc(bytes); }
  static void operator delete(void* block, size_t bytes) { ObjectFree(block, bytes); }
  static void* operator new(size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); }
  static void operator delete(void* block, size_t, std::align_val_t align) { ::operator delete(block, align); }
};

}  // namespace engine
