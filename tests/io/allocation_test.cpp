// The heap's free memory given back at the end of a run, and pages faulted
// in ahead for a library's arrays: what is in use keeps its bytes, and the
// heap serves allocations as before.
#include "io/allocation.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <omp.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace morv;

namespace {

// The program's heap: one, never trimmed, without mappings of their own.
void keep_freed_memory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
}

bool holds(const unsigned char* data, size_t bytes, unsigned char value) {
  for (size_t i = 0; i < bytes; ++i) {
    if (data[i] != value) return false;
  }
  return true;
}

TEST(GiveBackFreeMemory, BlocksInUseKeepTheirBytesAndTheHeapServesAgain) {
  keep_freed_memory();
  omp_set_num_threads(4);
  // Large blocks with small ones in use between them, so that the free
  // memory is the heap's top and chunks below it.
  const size_t large = size_t{40} << 20;
  const size_t small = 3000;
  std::vector<unsigned char*> freed;
  std::vector<unsigned char*> kept;
  for (int i = 0; i < 4; ++i) {
    freed.push_back(static_cast<unsigned char*>(std::malloc(large)));
    kept.push_back(static_cast<unsigned char*>(std::malloc(small)));
    ASSERT_NE(freed.back(), nullptr);
    ASSERT_NE(kept.back(), nullptr);
    std::memset(freed.back(), 0x5a, large);
    std::memset(kept.back(), 0x30 + i, small);
  }
  for (unsigned char* block : freed) std::free(block);
  give_back_free_memory();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(holds(kept[i], small, static_cast<unsigned char>(0x30 + i))) << i;

  auto* again = static_cast<unsigned char*>(std::malloc(2 * large));
  ASSERT_NE(again, nullptr);
  std::memset(again, 0x11, 2 * large);
  EXPECT_TRUE(holds(again, 2 * large, 0x11));
  std::free(again);
  for (unsigned char* block : kept) std::free(block);
}

TEST(FaultInHeap, ArraysMadeAfterwardsAreTheirOwnAndZeroed) {
  keep_freed_memory();
  omp_set_num_threads(4);
  auto* kept = static_cast<unsigned char*>(std::malloc(4096));
  ASSERT_NE(kept, nullptr);
  std::memset(kept, 0x77, 4096);
  fault_in_heap(size_t{48} << 20);
  std::vector<int32_t> array;
  ASSERT_TRUE(allocate_array(array, int64_t{10} << 20, "array"));
  EXPECT_TRUE(holds(reinterpret_cast<const unsigned char*>(array.data()), array.size() * sizeof(int32_t), 0));
  EXPECT_TRUE(holds(kept, 4096, 0x77));
  std::free(kept);
}

}  // namespace
