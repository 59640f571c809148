// Bullet's allocations: recycled by size, and visible to operator new's counters.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>

#include "../render/AllocationCounter.h"
#include "engine/physics/BulletMemory.h"

using engine::physics_memory::stats;

TEST(BulletMemory, FreedBlocksAreHandedOutAgainBySize) {
  if (!engine::testing::AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer build does not recycle";
  void* a = btAlignedAlloc(100, 16);
  btAlignedFree(a);
  const size_t heap = stats().heapBlocks;
  // A size of the same class (16-byte steps) takes the freed block.
  void* b = btAlignedAlloc(104, 16);
  EXPECT_EQ(stats().heapBlocks, heap);
  btAlignedFree(b);
  const size_t live = stats().liveBlocks;
  void* c = btAlignedAlloc(100, 16);
  EXPECT_EQ(stats().liveBlocks, live + 1);
  btAlignedFree(c);
  EXPECT_EQ(stats().liveBlocks, live);
}

TEST(BulletMemory, AlignmentAndLargeBlocks) {
  for (int align : {16, 32, 64}) {
    void* p = btAlignedAlloc(72, align);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(align), 0u) << align;
    btAlignedFree(p);
  }
  // Past the largest class a block goes to the heap and back each time.
  const size_t heap = stats().heapBlocks;
  void* big = btAlignedAlloc(3 << 20, 16);
  ASSERT_NE(big, nullptr);
  static_cast<char*>(big)[(3 << 20) - 1] = 1;
  btAlignedFree(big);
  EXPECT_EQ(stats().heapBlocks, heap);
}

TEST(BulletMemory, ReachesTheHeapThroughOperatorNew) {
  if (!engine::testing::AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns operator new";
  engine::testing::CountAllocations(true);
  void* big = btAlignedAlloc(2 << 20, 16);  // never kept on a free list
  engine::testing::CountAllocations(false);
  btAlignedFree(big);
  EXPECT_EQ(engine::testing::AllocationCount(), 1) << "the allocation checks see Bullet's heap use";
}
