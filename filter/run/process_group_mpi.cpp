// The process group of an MPI run: MPI_COMM_WORLD. Only the main thread
// calls MPI.
#include <mpi.h>

#include <cstring>
#include <vector>

#include "io/filter_message.h"
#include "run/log_texts.h"
#include "run/process_group.h"

namespace morv {

void join_processes(int* argc, char*** argv) {
  int provided = 0;
  MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
}

void leave_processes() { MPI_Finalize(); }

ProcessGroup ProcessGroup::everyone() {
  int rank = 0;
  int size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  return ProcessGroup(rank, size);
}

bool ProcessGroup::all_ok(bool ok) const {
  if (size_ == 1) return ok;
  int all = ok ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &all, 1, MPI_INT, MPI_LAND, MPI_COMM_WORLD);
  if (ok && all == 0) filter_message(kErrorLog, kOtherProcessFailedError, rank_);
  return all != 0;
}

int64_t ProcessGroup::total(int64_t value) const {
  if (size_ == 1) return value;
  int64_t sum = 0;
  MPI_Allreduce(&value, &sum, 1, MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD);
  return sum;
}

// Each process sends its rows in ascending order; process 0 puts row j of
// process p back at p + j * P. The rows travel as bytes, so every value
// (a negative zero, a NaN) arrives as it was.
void ProcessGroup::gather_dealt_rows(void* table, int64_t rows, size_t row_bytes) const {
  if (size_ == 1 || rows == 0 || row_bytes == 0) return;
  char* bytes = static_cast<char*>(table);
  std::vector<int> counts(static_cast<size_t>(size_));
  std::vector<int> starts(static_cast<size_t>(size_));
  int at = 0;
  for (int p = 0; p < size_; ++p) {
    counts[p] = p < rows ? static_cast<int>((rows - 1 - p) / size_ + 1) : 0;
    starts[p] = at;
    at += counts[p];
  }
  std::vector<char> own;
  own.reserve(static_cast<size_t>(counts[rank_]) * row_bytes);
  for (int64_t i = rank_; i < rows; i += size_) own.insert(own.end(), bytes + i * row_bytes, bytes + (i + 1) * row_bytes);
  std::vector<char> all(rank_ == 0 ? static_cast<size_t>(rows) * row_bytes : 0);

  MPI_Datatype row;
  MPI_Type_contiguous(static_cast<int>(row_bytes), MPI_BYTE, &row);
  MPI_Type_commit(&row);
  MPI_Gatherv(own.data(), counts[rank_], row, all.data(), counts.data(), starts.data(), row, 0, MPI_COMM_WORLD);
  MPI_Type_free(&row);
  if (rank_ != 0) return;
  for (int p = 0; p < size_; ++p) {
    for (int j = 0; j < counts[p]; ++j) {
      const int64_t i = p + static_cast<int64_t>(j) * size_;
      std::memcpy(bytes + i * row_bytes, all.data() + static_cast<size_t>(starts[p] + j) * row_bytes, row_bytes);
    }
  }
}

}  // namespace morv
