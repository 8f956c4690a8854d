#include "io/allocation.h"

#include <omp.h>
#include <sys/mman.h>

#include <cstdint>

#include "io/filter_message.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, which changes nothing
#endif

void fault_in_block(void* data, size_t bytes) {
  const uintptr_t piece = uintptr_t(2) << 20;
  // Whole pieces inside the block.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + piece - 1) & ~(piece - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(piece - 1);
  const int64_t pieces = end > begin ? static_cast<int64_t>((end - begin) / piece) : 0;
  if (pieces < 8 || omp_in_parallel()) return;
#pragma omp parallel for schedule(dynamic)
  for (int64_t p = 0; p < pieces; ++p)
    madvise(reinterpret_cast<void*>(begin + static_cast<uintptr_t>(p) * piece), piece, MADV_POPULATE_WRITE);
}

void report_allocation_failure(const char* name) {
  filter_message(kErrorLog, "can not allocate memory(%s).\n", name);
}
