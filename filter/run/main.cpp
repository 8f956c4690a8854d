// morv_filter: cuts a simulation mesh and its time steps into the
// sub-volumes of an octree for the remote volume renderer.
#include <unistd.h>

#include <cstdlib>

#include "run/filter_main.h"
#include "run/process_group.h"

namespace {

// OpenMP threads that wait for work spin by default, and a conversion
// alternates parallel phases with reading and writing on one thread: on a
// shared batch node the spinning takes the cores that the work needs (a
// small conversion on 15 threads took 3 times as long as on one). Unless
// the user chose how threads wait, the program runs itself again with
// waiting threads that sleep. The OpenMP runtime reads its settings when
// it is loaded, before main: hence the exec. Should the exec fail, the run
// goes on as it is.
void sleep_while_waiting(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr) return;
  if (setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
  execv("/proc/self/exe", argv);
}

}  // namespace

int main(int argc, char** argv) {
  // The processes of an mpirun are joined in the program that runs: after
  // the exec.
  sleep_while_waiting(argv);
  join_processes(&argc, &argv);
  const int status = filter_main(argc, argv);
  leave_processes();
  return status;
}
