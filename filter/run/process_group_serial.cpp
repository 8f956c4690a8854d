// The process group of a build without MPI: this process alone.
#include "run/process_group.h"

namespace morv {

void join_processes(int*, char***) {}

void leave_processes() {}

ProcessGroup ProcessGroup::everyone() { return alone(); }

bool ProcessGroup::all_ok(bool ok) const { return ok; }

int64_t ProcessGroup::total(int64_t value) const { return value; }

void ProcessGroup::gather_dealt_rows(void*, int64_t, size_t) const {}

}  // namespace morv
