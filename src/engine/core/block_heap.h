#pragma once
// A recycling heap for what the engine makes and unmakes in play: blocks in size classes that go
// back to a free list when freed and are never given back to the system, so play after a level
// has loaded (a ragdoll collapsing, contact pairs coming and going, routines starting, Bullet's
// per-step scratch arrays) reuses blocks instead of calling the system allocator. A few blocks of
// every small class are set aside at the first use, so the first such event of a process finds
// them too. The physics routes Bullet's allocations here; routine frames and the physics'
// bookkeeping come from it.
//
// Each thread has free lists and a chunk of its own, kept until the process ends (static objects
// may free blocks at exit), so no lock is taken: Bullet allocates thousands of blocks in a level's
// first step. A block freed on another thread than the one that made it joins the freeing thread's
// lists (chunks are never given back, so that is safe). A thread sets blocks aside at its first use
// and the free blocks of a thread that ends are not reused: only the game thread should use the
// heap. Under AddressSanitizer every block goes to the system allocator, so the sanitizer still
// sees each one.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

[[nodiscard]] void* BlockAlloc(size_t bytes);
void BlockFree(void* block);
// Makes sure `bytes` can be carved into new blocks of the calling thread without asking the
// system, taking a new chunk now if the current one has less left (its rest goes to the free
// lists). Called when a level has been built, so that its play (a first death, more contacts than
// ever) finds room at hand.
void BlockKeepRoom(size_t bytes);

template <typename T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <typename U>
  BlockAllocator(const BlockAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(BlockAlloc(n * sizeof(T))); }
  void deallocate(T* p, size_t) { BlockFree(p); }
  template <typename U>
  friend bool operator==(const BlockAllocator&, const BlockAllocator<U>&) {
    return true;
  }
};

template <typename T>
using BlockVector = std::vector<T, BlockAllocator<T>>;

// A base whose `new` takes the object from the recycling heap.
struct BlockPooled {
  static void* operator new(size_t bytes) { return BlockAlloc(bytes); }
  static void operator delete(void* block) { BlockFree(block); }
};

}  // namespace engine
