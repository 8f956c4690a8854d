// Writing split across threads by sub-volumes: contiguous ranges of
// sub-volumes, each written in order by one thread. Their log records are
// kept apart and reach the logs in sub-volume order, so the logs read as if
// one thread had written every sub-volume; after a failure nothing of the
// later ranges is logged.
#pragma once

#include <omp.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "decompose/subvolumes.h"
#include "io/filter_message.h"
#include "writers/pass_output.h"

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
// down on a busy machine holds up little.
std::vector<SubVolumeRange> balanced_ranges(const std::vector<SubVolume>& volumes, int threads);

// `count` sub-volumes in ranges of equal length, a few per thread.
std::vector<SubVolumeRange> even_ranges(int32_t count, int threads);

// Runs work(range, thread) for every range, on `threads` threads; `thread`
// (from 0) lets the work keep buffers of its own. `done(range)` runs after
// each range in range order, one at a time, for progress. False after the
// first range, in range order, whose work failed.
template <class Work, class Done>
bool run_ranges(const std::vector<SubVolumeRange>& ranges, int threads, Work work, Done done) {
  if (threads <= 1) {
    for (const SubVolumeRange& range : ranges) {
      if (!work(range, 0)) return false;
      done(range);
    }
    return true;
  }
  std::atomic<bool> stopped{false};
  const int64_t count = static_cast<int64_t>(ranges.size());
#pragma omp parallel for ordered schedule(dynamic, 1) num_threads(threads)
  for (int64_t r = 0; r < count; ++r) {
    LogCapture logs;
    bool ok = true;
    if (!stopped.load(std::memory_order_relaxed)) {
      capture_logs(&logs);
      ok = work(ranges[r], omp_get_thread_num());
      capture_logs(nullptr);
    }
#pragma omp ordered
    {
      if (!stopped.load(std::memory_order_relaxed)) {
        replay_logs(logs);
        if (ok) {
          done(ranges[r]);
        } else {
          stopped.store(true, std::memory_order_relaxed);
        }
      }
    }
  }
  return !stopped.load();
}
