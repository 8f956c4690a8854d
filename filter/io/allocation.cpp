#include "io/allocation.h"

#include <sys/mman.h>

#include <cstdint>

#include "io/filter_message.h"

void advise_huge_pages(void* data, size_t bytes) {
  const uintptr_t huge = uintptr_t(2) << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
  // Only whole huge pages inside the block.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void report_allocation_failure(const char* name) {
  filter_message(kErrorLog, "can not allocate memory(%s).\n", name);
}
