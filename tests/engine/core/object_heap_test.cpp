// The object heap: exact size classes, blocks that keep their bytes, reuse in the order blocks
// were freed (so a rebuilt level lies as the one before), and frees from another thread.
#include "engine/core/object_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/sanitizer.h"

namespace {

constexpr bool kSanitized = engine::kAddressSanitizer;

struct Block {
  unsigned char* p;
  size_t bytes;
};

// Every size from 1 byte to past the largest class: aligned, and no block overlaps another (each
// keeps the bytes written to it while all the others are written too), also once reused.
TEST(ObjectHeap, BlocksOfEverySizeAreAlignedAndKeepTheirBytes) {
  for (int round = 0; round < 2; ++round) {
    std::vector<Block> blocks;
    for (size_t bytes = 1; bytes <= engine::kObjectHeapLargest + 100; bytes += 5)
      for (int copy = 0; copy < 3; ++copy) {
        auto* p = static_cast<unsigned char*>(engine::ObjectAlloc(bytes));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
        blocks.push_back({p, bytes});
      }
    for (size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i].p, static_cast<int>(i * 7 + 1), blocks[i].bytes);
    for (size_t i = 0; i < blocks.size(); ++i)
      for (size_t k = 0; k < blocks[i].bytes; ++k)
        ASSERT_EQ(blocks[i].p[k], static_cast<unsigned char>(i * 7 + 1)) << "block " << i << " of " << blocks[i].bytes << " bytes";
    for (const Block& b : blocks) engine::ObjectFree(b.p, b.bytes);
  }
}

// Blocks freed in one order come back in that order, after any freed before them: the next
// level takes the blocks of the last one as that one had them.
TEST(ObjectHeap, FreedBlocksAreTakenAgainInTheOrderTheyWereFreed) {
  if (kSanitized) GTEST_SKIP() << "under the sanitizer every block is the system's";
  constexpr size_t kBytes = 200;  // one class: 193..208 bytes share it
  std::vector<void*> made;
  for (int i = 0; i < 50; ++i) made.push_back(engine::ObjectAlloc(kBytes));
  for (void* p : made) engine::ObjectFree(p, kBytes);
  // Blocks of the class freed earlier (by other tests' objects) come first; then ours, in order.
  std::vector<void*> again;
  for (int i = 0; i < 100000 && (again.empty() || again.size() < made.size()); ++i) {
    void* p = engine::ObjectAlloc(i % 2 ? 193 : 208);
    if (!again.empty() || p == made.front()) again.push_back(p);
    if (again.empty()) engine::ObjectFree(p, 193);
  }
  EXPECT_EQ(again, made);
  for (void* p : again) engine::ObjectFree(p, kBytes);
}

// A block made on one thread may be freed on another (an object handed to the game thread) and
// used again there.
TEST(ObjectHeap, ABlockFreedOnAnotherThreadIsUsedAgainThere) {
  std::vector<void*> made;
  std::thread maker([&made] {
    for (int i = 0; i < 100; ++i) made.push_back(engine::ObjectAlloc(64));
  });
  maker.join();
  for (void* p : made) std::memset(p, 0xab, 64);
  for (void* p : made) engine::ObjectFree(p, 64);
  std::vector<void*> mine;
  for (int i = 0; i < 100; ++i) {
    mine.push_back(engine::ObjectAlloc(64));
    std::memset(mine.back(), 0xcd, 64);
  }
  for (void* p : mine) engine::ObjectFree(p, 64);
}

}  // namespace
