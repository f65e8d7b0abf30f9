#include "engine/core/block_heap.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/sanitizer.h"

namespace engine {
namespace {

constexpr bool kPassThrough = kAddressSanitizer;

// A block is a 16-byte header (its class) and the caller's bytes, 16-byte aligned.
constexpr size_t kHeader = 16;
constexpr int kClasses = 16;          // blocks of 32 bytes to 1 MiB, header included
constexpr uint32_t kLarge = 0xffffu;  // bigger blocks come from and go back to the system
constexpr size_t kChunk = 256 * 1024;
constexpr int kSetAsideClasses = 8;   // up to 4 KiB blocks
constexpr int kSetAsidePerClass = 64;

constexpr size_t ClassBytes(int k) { return size_t{32} << k; }

struct FreeBlock {
  FreeBlock* next;
};

struct Heap {
  FreeBlock* free[kClasses] = {};
  char* chunk = nullptr;  // the unused end of the newest chunk
  size_t chunkLeft = 0;
  bool primed = false;
};
// One per thread, so a block costs no lock. Constant-initialised and never destroyed: static
// objects may free blocks at exit.
constinit thread_local Heap g_Heap;

// The smallest class whose blocks hold `total` bytes, or -1 when none does.
int ClassOf(size_t total) {
  if (total <= ClassBytes(0)) return 0;
  if (total > ClassBytes(kClasses - 1)) return -1;
  return static_cast<int>(std::bit_width(total - 1)) - 5;  // ClassBytes(k) is 2^(k + 5)
}

char* Carve(size_t bytes) {
  if (g_Heap.chunkLeft < bytes) {
    const size_t size = bytes > kChunk ? bytes : kChunk;
    g_Heap.chunk = static_cast<char*>(std::malloc(size));
    if (!g_Heap.chunk) throw std::bad_alloc();
    g_Heap.chunkLeft = size;
  }
  char* block = g_Heap.chunk;
  g_Heap.chunk += bytes;
  g_Heap.chunkLeft -= bytes;
  return block;
}

void* Tag(char* block, uint32_t cls) {
  *reinterpret_cast<uint32_t*>(block) = cls;
  return block + kHeader;
}

// Hands the rest of the current chunk to the free lists, in the largest blocks it holds.
void RetireChunk() {
  while (g_Heap.chunkLeft >= ClassBytes(0)) {
    int k = kClasses - 1;
    while (ClassBytes(k) > g_Heap.chunkLeft) --k;
    auto* b = static_cast<FreeBlock*>(Tag(g_Heap.chunk, static_cast<uint32_t>(k)));
    b->next = g_Heap.free[k];
    g_Heap.free[k] = b;
    g_Heap.chunk += ClassBytes(k);
    g_Heap.chunkLeft -= ClassBytes(k);
  }
}

// The blocks set aside at a thread's first use, for its first events (the game thread's: a first death).
void Prime() {
  g_Heap.primed = true;
  for (int k = 0; k < kSetAsideClasses; ++k)
    for (int i = 0; i < kSetAsidePerClass; ++i) {
      auto* b = static_cast<FreeBlock*>(Tag(Carve(ClassBytes(k)), static_cast<uint32_t>(k)));
      b->next = g_Heap.free[k];
      g_Heap.free[k] = b;
    }
}

}  // namespace

void* BlockAlloc(size_t bytes) {
  const size_t total = bytes + kHeader;
  const int k = kPassThrough ? -1 : ClassOf(total);
  if (k < 0) {
    auto* block = static_cast<char*>(std::malloc(total));
    if (!block) throw std::bad_alloc();
    return Tag(block, kLarge);
  }
  if (!g_Heap.primed) Prime();
  if (FreeBlock* b = g_Heap.free[k]) {
    g_Heap.free[k] = b->next;
    return b;  // the header before it still names class k
  }
  return Tag(Carve(ClassBytes(k)), static_cast<uint32_t>(k));
}

void BlockKeepRoom(size_t bytes) {
  if (kPassThrough) return;
  if (!g_Heap.primed) Prime();
  if (g_Heap.chunkLeft >= bytes) return;
  RetireChunk();
  const size_t size = bytes > kChunk ? bytes : kChunk;
  g_Heap.chunkLeft = 0;
  g_Heap.chunk = static_cast<char*>(std::malloc(size));
  if (!g_Heap.chunk) throw std::bad_alloc();
  g_Heap.chunkLeft = size;
}

void BlockFree(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  const uint32_t k = *reinterpret_cast<uint32_t*>(block);
  if (k == kLarge) {
    std::free(block);
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  b->next = g_Heap.free[k];
  g_Heap.free[k] = b;
}

}  // namespace engine
