// Ranges of sub-volumes worked on all threads: their records reach the logs
// in range order whatever order the threads finish in, and a failure ends
// the logs with the first failed range's records.
#include "writers/subvolume_ranges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "io/filter_message.h"
#include "test_support.h"

using namespace morv;

namespace {

// Runs ranges of one sub-volume each through run_ranges and compares the logs and the progress
// calls with what a run in range order would leave. Each range sleeps, logs one line and succeeds
// or fails; run collects the result, both logs and the ranges reported done in an Outcome, which
// the tests check for one thread and for six.
std::vector<SubVolumeRange> ranges_of_one(int32_t count) {
  std::vector<SubVolumeRange> ranges;
  for (int32_t s = 0; s < count; ++s) ranges.push_back({s, s + 1});
  return ranges;
}

// The early ranges take longest, so that the later ones finish first.
void wait_for(int32_t range, int32_t count) {
  // With 40 ranges, range 0 sleeps 8000 microseconds and range 39 only 200.
  std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - range)));
}

struct Outcome {
  bool ok;
  std::string run_log;
  std::string error_log;
  std::vector<int32_t> done;
};

// Range `failing` fails with its line, or runs out of memory when `throws`.
Outcome run(int threads, int32_t count, int32_t failing, bool throws = false) {
  TempDir dir;
  Outcome outcome;
  {
    LogsIn logs(dir.path());
    outcome.ok = run_ranges(
        ranges_of_one(count), threads,
        [&](const SubVolumeRange& range, int) {
          wait_for(range.first, count);
          filter_message(kRunLog, "range %d\n", range.first);
          if (range.first != failing) return true;
          if (throws) throw std::bad_alloc();
          filter_message(kErrorLog, "range %d failed.\n", range.first);
          return false;
        },
        [&](const SubVolumeRange& range) { outcome.done.push_back(range.first); });
    flush_logs();
    outcome.run_log = logs.run_log();
    outcome.error_log = logs.error_log();
  }
  return outcome;
}

std::string lines_up_to(int32_t last) {
  std::string text;
  // The expected lines start with a space that the format string passed to filter_message does not
  // have.
  for (int32_t r = 0; r <= last; ++r) text += " range " + std::to_string(r) + "\n";
  return text;
}

TEST(RunRanges, RecordsAndProgressInRangeOrderOnAnyNumberOfThreads) {
  const int32_t count = 40;
  for (int threads : {1, 6}) {
    const Outcome outcome = run(threads, count, -1);
    EXPECT_TRUE(outcome.ok) << threads;
    EXPECT_EQ(outcome.run_log, lines_up_to(count - 1)) << threads;
    std::vector<int32_t> all;
    for (int32_t r = 0; r < count; ++r) all.push_back(r);
    EXPECT_EQ(outcome.done, all) << threads;
  }
}

// Work that runs out of memory fails its range with the allocation line;
// no exception leaves the threads.
TEST(RunRanges, AFailureIsTheLastThingLoggedAndStopsTheProgress) {
  const int32_t count = 40;
  for (bool throws : {false, true}) {
    for (int threads : {1, 6}) {
      for (int32_t failing : {0, 17, count - 1}) {
        const Outcome outcome = run(threads, count, failing, throws);
        const std::string where = std::to_string(threads) + " " + std::to_string(failing);
        EXPECT_FALSE(outcome.ok) << where;
        EXPECT_EQ(outcome.run_log, lines_up_to(failing)) << where;
        EXPECT_EQ(outcome.error_log, throws ? " can not allocate memory(sub-volume output).\n"
                                            : " range " + std::to_string(failing) + " failed.\n")
            << where;
        EXPECT_EQ(outcome.done.size(), static_cast<size_t>(failing)) << where;
      }
    }
  }
}

}  // namespace
