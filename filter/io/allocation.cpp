#include "io/allocation.h"

#include <omp.h>
#include <sys/mman.h>

#include <cstdint>

#include "io/filter_message.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, which changes nothing
#endif

namespace {

const uintptr_t kHugePage = uintptr_t(2) << 20;

// The whole huge pages inside the block, [begin, end).
void huge_pages_inside(const void* data, size_t bytes, uintptr_t& begin, uintptr_t& end) {
  begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
}

}  // namespace

void advise_huge_pages(void* data, size_t bytes) {
  uintptr_t begin;
  uintptr_t end;
  huge_pages_inside(data, bytes, begin, end);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void fault_in_block(void* data, size_t bytes) {
  advise_huge_pages(data, bytes);
  uintptr_t begin;
  uintptr_t end;
  huge_pages_inside(data, bytes, begin, end);
  const int64_t pages = end > begin ? static_cast<int64_t>((end - begin) / kHugePage) : 0;
  if (pages < 8 || omp_in_parallel()) return;
#pragma omp parallel for schedule(dynamic)
  for (int64_t p = 0; p < pages; ++p)
    madvise(reinterpret_cast<void*>(begin + static_cast<uintptr_t>(p) * kHugePage), kHugePage,
            MADV_POPULATE_WRITE);
}

void report_allocation_failure(const char* name) {
  filter_message(kErrorLog, "can not allocate memory(%s).\n", name);
}
