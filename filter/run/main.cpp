// morv_filter: cuts a simulation mesh and its time steps into the
// sub-volumes of an octree for the remote volume renderer.
#include <malloc.h>

#include <cstdlib>
#include <exception>

#include "io/allocation.h"
#include "run/filter_main.h"
#include "run/log_texts.h"
#include "run/process_group.h"

namespace morv {

namespace {

// OpenMP threads that wait for work spin by default, and a conversion
// alternates parallel phases with reading and writing on one thread: on a
// shared batch node the spinning takes the cores that the work needs (a
// small conversion on 15 threads took 3 times as long as on one). Unless
// the user chose how threads wait, waiting threads sleep. The OpenMP
// runtime is linked into the program and reads its settings in a
// constructor of its own; this one comes first (the lowest priority number
// runs first).
__attribute__((constructor(101))) void sleep_while_waiting() {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr) return;
  setenv("OMP_WAIT_POLICY", "passive", 1);
}

// A fresh page costs the kernel far more than the program's use of it on
// many machines (it is zeroed, and on a virtual machine often fetched from
// the host first). The conversion frees and allocates arrays of hundreds of
// megabytes from phase to phase; by default each is a mapping of its own,
// given back when freed and faulted in anew for the next one. From one heap
// that is never trimmed, a freed array's pages serve the next arrays, and
// the peak memory is no higher; they go back on a few threads at the end.
void keep_freed_memory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  mallopt(M_ARENA_MAX, 1);
}

// The last resort for memory that runs out where no caller checks for it
// (a library's arrays, a table of the sub-volumes): the allocation line and
// a failed conversion, not an abort.
int run_filter(int argc, char** argv) {
  try {
    return filter_main(argc, argv);
  } catch (const std::exception&) {  // std::bad_alloc, or std::length_error
    report_allocation_failure(kWorkingMemoryAllocation);
    return kConversionFailed;
  }
}

}  // namespace

}  // namespace morv

using namespace morv;

int main(int argc, char** argv) {
  keep_freed_memory();
  join_processes(&argc, &argv);
  const int status = run_filter(argc, argv);
  leave_processes();
  give_back_free_memory();
  return status;
}
