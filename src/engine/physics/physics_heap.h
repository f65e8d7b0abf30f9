#pragma once
// The physics' own heap. Bullet's allocations (through its allocator hook) and the physics
// module's bookkeeping come from size classes of blocks that are recycled and never given back,
// so that play after a level has loaded (a ragdoll collapsing, bodies switched on and off,
// contact pairs coming and going, Bullet's per-step scratch arrays) reuses blocks instead of
// calling the system allocator. A few blocks of every small class are set aside up front, so the
// first collapse of a process finds them too.
//
// One heap per process, as Bullet's hook is: installed by the first physics world, before any
// Bullet object exists, and kept until the process ends. A mutex guards it, though the physics of
// a World runs on one thread. Under AddressSanitizer every block goes to the system allocator, so
// the sanitizer still sees each one.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine::detail {

void InstallPhysicsHeap();
[[nodiscard]] void* PhysicsAlloc(size_t bytes);
void PhysicsFree(void* block);

template <typename T>
struct PhysicsAllocator {
  using value_type = T;
  PhysicsAllocator() = default;
  template <typename U>
  PhysicsAllocator(const PhysicsAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(PhysicsAlloc(n * sizeof(T))); }
  void deallocate(T* p, size_t) { PhysicsFree(p); }
  template <typename U>
  friend bool operator==(const PhysicsAllocator&, const PhysicsAllocator<U>&) {
    return true;
  }
};

template <typename T>
using PhysicsVector = std::vector<T, PhysicsAllocator<T>>;

// Base of the physics' bookkeeping structs: `new` takes them from the physics heap.
struct PhysicsPooled {
  static void* operator new(size_t bytes) { return PhysicsAlloc(bytes); }
  static void operator delete(void* block) { PhysicsFree(block); }
};

}  // namespace engine::detail
