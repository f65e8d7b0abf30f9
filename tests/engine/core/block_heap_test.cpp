// The block heap: every size gets a block that holds it (also at the edges of the size classes
// and past the largest), freed blocks are used again, and blocks may cross threads.
#include "engine/core/block_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/sanitizer.h"

namespace {

struct Block {
  unsigned char* p;
  size_t bytes;
};

// A block's class counts a 16-byte header: the sizes a byte either side of each class's edge,
// and sizes past the largest class (the system's), each aligned and keeping its bytes while the
// others are written, also once the blocks are reused.
TEST(BlockHeap, SizesAtTheClassEdgesGetBlocksThatHoldThem) {
  std::vector<size_t> sizes = {0, 1, 15, 16, 17};
  for (size_t edge = 32; edge <= (size_t{2} << 20); edge *= 2)
    for (size_t bytes : {edge - 17, edge - 16, edge - 15}) sizes.push_back(bytes);
  for (int round = 0; round < 2; ++round) {
    std::vector<Block> blocks;
    for (size_t bytes : sizes)
      for (int copy = 0; copy < 2; ++copy) {
        auto* p = static_cast<unsigned char*>(engine::BlockAlloc(bytes));
        ASSERT_NE(p, nullptr) << bytes;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
        blocks.push_back({p, bytes});
      }
    for (size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i].p, static_cast<int>(i * 7 + 1), blocks[i].bytes);
    for (size_t i = 0; i < blocks.size(); ++i) {
      const auto expected = static_cast<unsigned char>(i * 7 + 1);
      unsigned char* end = blocks[i].p + blocks[i].bytes;
      ASSERT_EQ(std::find_if(blocks[i].p, end, [&](unsigned char v) { return v != expected; }), end)
          << "block " << i << " of " << blocks[i].bytes << " bytes";
    }
    for (const Block& b : blocks) engine::BlockFree(b.p);
  }
  engine::BlockFree(nullptr);
}

TEST(BlockHeap, AFreedBlockIsTakenAgainForItsClass) {
  if (engine::kAddressSanitizer) GTEST_SKIP() << "under the sanitizer every block is the system's";
  void* a = engine::BlockAlloc(100);
  engine::BlockFree(a);
  void* b = engine::BlockAlloc(110);  // 116..126 bytes with the header: one class
  EXPECT_EQ(a, b);
  engine::BlockFree(b);
}

// Blocks made on one thread and freed on another (the thread's own lists, no lock) are used
// again there, and blocks made and freed on two threads at once never overlap.
TEST(BlockHeap, BlocksCrossThreads) {
  std::vector<void*> made;
  std::thread maker([&made] {
    for (int i = 0; i < 200; ++i) made.push_back(engine::BlockAlloc(48 + (i % 5) * 40));
  });
  maker.join();
  for (void* p : made) engine::BlockFree(p);
  const auto churn = [](unsigned char mark, bool* ok) {
    std::vector<unsigned char*> mine;
    for (int round = 0; round < 50; ++round) {
      for (int i = 0; i < 100; ++i) {
        mine.push_back(static_cast<unsigned char*>(engine::BlockAlloc(64)));
        std::memset(mine.back(), mark, 64);
      }
      for (unsigned char* p : mine)
        for (int k = 0; k < 64; ++k) *ok = *ok && p[k] == mark;
      for (unsigned char* p : mine) engine::BlockFree(p);
      mine.clear();
    }
  };
  bool okA = true, okB = true;
  std::thread other(churn, static_cast<unsigned char>(0xab), &okB);
  churn(0xcd, &okA);
  other.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
}

}  // namespace
