// Writing split across threads by sub-volumes: contiguous ranges of
// sub-volumes, each written in order by one thread. Their log records are
// kept apart and reach the logs in sub-volume order, so the logs read as if
// one thread had written every sub-volume; after a failure nothing of the
// later ranges is logged.
#pragma once

#include <omp.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <vector>

#include "decompose/subvolumes.h"
#include "io/allocation.h"
#include "io/filter_message.h"
#include "writers/log_texts.h"
#include "writers/pass_output.h"

namespace morv {

// Sub-volumes first .. end - 1.
struct SubVolumeRange {
  int32_t first;
  int32_t end;
};

// Every sub-volume with its offsets, in ascending order.
std::vector<SubVolume> list_subvolumes(const Decomposition& dec);

// The threads that writing `nvolumes` sub-volumes takes: `most`, or one
// (and the loops inside each sub-volume parallel) when there are too few
// sub-volumes to share out.
int writing_threads(int64_t nvolumes, int most);

// Ranges of consecutive sub-volumes of about equal work (nodes and
// connectivity entries), a few per thread so that a thread that is slowed
// down on a busy machine holds up little, and of a few hundred sub-volumes
// at most.
std::vector<SubVolumeRange> balanced_ranges(const std::vector<SubVolume>& volumes, int threads);

// `count` sub-volumes in ranges of equal length, a few per thread and of a
// few hundred sub-volumes at most.
std::vector<SubVolumeRange> even_ranges(int32_t count, int threads);

// Runs work(range, thread) for every range, on `threads` threads; `thread`
// (from 0) lets the work keep buffers of its own. `done(range)` runs after
// each range in range order, one at a time, for progress. False after the
// first range, in range order, whose work failed.
template <class Work, class Done>
bool run_ranges(const std::vector<SubVolumeRange>& ranges, int threads, Work work, Done done) {
  // Nothing may leave a parallel region: work that runs out of memory
  // fails with the allocation line.
  auto attempt = [&](const SubVolumeRange& range, int thread) {
    try {
      return work(range, thread);
    } catch (const std::exception&) {  // std::bad_alloc, or std::length_error
      report_allocation_failure(kSubvolumeOutputAllocation);
      return false;
    }
  };
  if (threads <= 1) {
    for (const SubVolumeRange& range : ranges) {
      if (!attempt(range, 0)) return false;
      done(range);
    }
    return true;
  }
  // The threads take the ranges in order; each range's records reach the
  // logs in range order (OrderedLogs), and its work is passed over after a
  // failure earlier in range order, whose records then are the last ones.
  // A progress report that runs out of memory is left out.
  const int64_t count = static_cast<int64_t>(ranges.size());
  OrderedLogs logs(count, [&](int64_t r) {
    try {
      done(ranges[r]);
    } catch (const std::exception&) {
    }
  });
  std::atomic<int64_t> next{0};
  std::atomic<int64_t> first_failed{count};
#pragma omp parallel num_threads(threads)
  for (int64_t r = next++; r < count; r = next++) {
    logs.begin_piece(r);
    const bool ok = first_failed.load(std::memory_order_relaxed) > r && attempt(ranges[r], omp_get_thread_num());
    int64_t seen = first_failed.load(std::memory_order_relaxed);
    while (!ok && r < seen && !first_failed.compare_exchange_weak(seen, r)) {
    }
    logs.end_piece(ok);
  }
  return logs.all_succeeded();
}

}  // namespace morv
