#include "io/allocation.h"

#include <malloc.h>
#include <omp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "io/filter_message.h"
#include "io/log_texts.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, which changes nothing
#endif

namespace morv {

namespace {

const uintptr_t kPieceBytes = uintptr_t(2) << 20;
const int64_t kFewestPieces = 8;
// Pages freed on more threads contend for the kernel's lock of its free
// lists: 15 threads gave a gigabyte back a few milliseconds sooner than 4,
// for three times the CPU time.
const int kMostReleasingThreads = 4;

// Whether every page of a piece is in memory. Faulting in pages that are
// there already is not free: the kernel marks each one used, under a lock
// that all threads share.
bool piece_resident(void* piece) {
  unsigned char pages[kPieceBytes / 4096];
  if (mincore(piece, kPieceBytes, pages) != 0) return false;
  for (unsigned char page : pages) {
    if ((page & 1) == 0) return false;
  }
  return true;
}

// madvise(advice) on the whole pieces inside a block, on `threads`
// threads; a block of fewer than kFewestPieces is left alone. Pieces that
// are all in memory are not faulted in again.
void advise_pieces(void* data, size_t bytes, int advice, int threads) {
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPieceBytes - 1) & ~(kPieceBytes - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPieceBytes - 1);
  const int64_t pieces = end > begin ? static_cast<int64_t>((end - begin) / kPieceBytes) : 0;
  if (pieces < kFewestPieces || omp_in_parallel()) return;
#pragma omp parallel for schedule(dynamic) num_threads(threads)
  for (int64_t p = 0; p < pieces; ++p) {
    void* piece = reinterpret_cast<void*>(begin + static_cast<uintptr_t>(p) * kPieceBytes);
    if (advice != MADV_POPULATE_WRITE || !piece_resident(piece)) madvise(piece, kPieceBytes, advice);
  }
}

struct FreeBlock {
  void* data;
  size_t bytes;
};

// The free memory of the heap as blocks of its own, each lying wholly in
// the heap as it was: the largest blocks the heap can give without growing,
// halved whenever it can only give one past its end (that one is freed
// again at once).
std::vector<FreeBlock> take_free_blocks() {
  std::vector<FreeBlock> blocks;
  const struct mallinfo2 heap = mallinfo2();
  const size_t fewest_bytes = kFewestPieces * kPieceBytes;
  if (heap.fordblks < fewest_bytes) return blocks;
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t start = end - heap.arena;
  const size_t most_blocks = 256;
  size_t bytes = fewest_bytes;
  while (2 * bytes <= heap.fordblks) bytes *= 2;
  while (bytes >= fewest_bytes && blocks.size() < most_blocks) {
    void* block = std::malloc(bytes);
    if (block == nullptr) break;
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    if (at >= start && at <= end && bytes <= end - at) {
      blocks.push_back({block, bytes});
      continue;
    }
    std::free(block);
    bytes /= 2;
  }
  return blocks;
}

}  // namespace

void fault_in_block(void* data, size_t bytes) {
  advise_pieces(data, bytes, MADV_POPULATE_WRITE, omp_get_max_threads());
}

void fault_in_heap(size_t bytes) {
  if (omp_in_parallel() || mallinfo2().fordblks >= bytes) return;
  void* block = std::malloc(bytes);
  if (block == nullptr) return;
  fault_in_block(block, bytes);
  std::free(block);
}

void give_back_free_memory() {
  if (omp_in_parallel()) return;
  for (const FreeBlock& block : take_free_blocks()) {
    advise_pieces(block.data, block.bytes, MADV_DONTNEED, std::min(kMostReleasingThreads, omp_get_max_threads()));
    std::free(block.data);
  }
}

void report_allocation_failure(const char* name) {
  filter_message(kErrorLog, kAllocationError, name);
}

}  // namespace morv
