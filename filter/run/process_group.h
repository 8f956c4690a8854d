// The processes that convert one data set together. Under mpirun (a build
// with MORV_MPI) they are the run's P processes, which all read the mesh
// and build the same decomposition and share out the time steps; otherwise
// one process does it all. The collective calls below must be made by every
// process of the group, in the same order; with one process they do no
// communication at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morv {

// Joins the run's processes; the first thing main does after the
// environment is settled, before any thread starts. leave_processes is the
// last: it waits for the others.
void join_processes(int* argc, char*** argv);
void leave_processes();

class ProcessGroup {
 public:
  // Every process of the run.
  static ProcessGroup everyone();
  // The calling process on its own, as number 0 of one.
  static ProcessGroup alone() { return ProcessGroup(0, 1); }

  int rank() const { return rank_; }
  int size() const { return size_; }

  // True on every process when `ok` is true on every process. A process
  // that was ok while another was not writes so to its error log; the one
  // that failed has written its own lines. Every process waits here for
  // all the others, so work done before the call is complete everywhere.
  [[nodiscard]] bool all_ok(bool ok) const;

  // The sum of `value` over the processes, on every process.
  int64_t total(int64_t value) const;

  // A table of `rows` rows of `row_bytes` bytes, dealt like cards: each
  // process has filled the rows i with i mod P = its rank. Afterwards
  // process 0 holds every row as its dealer filled it; the others' tables
  // are unchanged.
  void gather_dealt_rows(void* table, int64_t rows, size_t row_bytes) const;
  template <class T>
  void gather_dealt_rows(std::vector<T>& table, int64_t row_length) const {
    if (row_length > 0)
      gather_dealt_rows(table.data(), static_cast<int64_t>(table.size()) / row_length, row_length * sizeof(T));
  }

 private:
  ProcessGroup(int rank, int size) : rank_(rank), size_(size) {}

  int rank_;
  int size_;
};

}  // namespace morv
