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

namespace engine {

inline constexpr size_t kObjectHeapLargest = 1024;

// `bytes` must be given back unchanged to ObjectFree. Blocks are 16-byte aligned.
[[nodiscard]] void* ObjectAlloc(size_t bytes);
void ObjectFree(void* block, size_t bytes);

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
