#include "io/filter_message.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <thread>

#include "test_support.h"

using namespace morv;

namespace {

TEST(FilterMessage, RecordsGoToTheirLogs) {
  TempDir dir;
  LogsIn logs(dir.path());
  filter_message(kRunLog, "step %d start.\n", 3);
  filter_message(kErrorLog, "can not open %s.\n", "x");
  // A record gets a space in front but no line feed of its own, so the file ends right after this
  // text.
  filter_message(kRunLog, "no line end");
  EXPECT_EQ(logs.run_log(), " step 3 start.\n no line end");
  EXPECT_EQ(logs.error_log(), " can not open x.\n");
}

TEST(FilterMessage, AppendsAcrossCallsAndRereadsVariables) {
  TempDir dir;
  LogsIn logs(dir.path());
  filter_message(kRunLog, "first\n");
  // Only the variable changes between the two calls, so the second record shows that the name is
  // looked up again each time.
  setenv("FILTER_LOGFILE", (dir / "other").c_str(), 1);
  filter_message(kRunLog, "second\n");
  EXPECT_EQ(logs.run_log(), " first\n");
  EXPECT_EQ(read_file(dir / "other.0000"), " second\n");
}

TEST(FilterMessage, DefaultNamesInCurrentDirectory) {
  TempDir dir;
  unsetenv("FILTER_LOGFILE");
  unsetenv("FILTER_ERRFILE");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  filter_message(kRunLog, "r\n");
  // The error record also puts the gathered run-log record in its file, while the relative default
  // names still lead to the temporary directory.
  filter_message(kErrorLog, "e\n");
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(read_file(dir / "morv_filter.log.0000"), " r\n");
  EXPECT_EQ(read_file(dir / "morv_filter.err.0000"), " e\n");
}

TEST(FilterMessage, MissingDirectoryDropsTheMessage) {
  TempDir dir;
  setenv("FILTER_LOGFILE", (dir / "absent/run").c_str(), 1);
  filter_message(kRunLog, "lost\n");
  EXPECT_FALSE(file_exists(dir / "absent"));
  unsetenv("FILTER_LOGFILE");
}

// The limit does not count the leading space: 300 characters are cut to 255, and the file then
// holds 256.
TEST(FilterMessage, LongMessagesCutTo255Characters) {
  TempDir dir;
  LogsIn logs(dir.path());
  std::string exact(255, 'a');
  std::string longer(300, 'b');
  filter_message(kRunLog, "%s", exact.c_str());
  filter_message(kErrorLog, "%s", longer.c_str());
  EXPECT_EQ(logs.run_log(), " " + exact);
  EXPECT_EQ(logs.error_log(), " " + std::string(255, 'b'));
}

TEST(FilterMessage, ConcurrentCallsKeepRecordsWhole) {
  TempDir dir;
  LogsIn logs(dir.path());
  const int kRecords = 2000;
#pragma omp parallel for schedule(static) num_threads(8)
  for (int i = 0; i < kRecords; ++i) filter_message(kRunLog, "record %06d of many words\n", i);
  std::istringstream lines(logs.run_log());
  std::string line;
  std::vector<bool> seen(kRecords, false);
  int count = 0;
  while (std::getline(lines, line)) {
    int number = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), " record %06d of many words", &number), 1) << line;
    // sscanf returns 1 once the number is read, whatever follows it, so the length is what shows a
    // cut or mixed tail.
    ASSERT_EQ(line.size(), std::string(" record 000000 of many words").size());
    seen[number] = true;
    ++count;
  }
  EXPECT_EQ(count, kRecords);
  // The count alone would miss one record lost and another doubled: 2000 lines, but only 1999
  // numbers seen.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kRecords);
}

}  // namespace

namespace {

// Run-log records are gathered, but an error record, the end of a stage
// and the end of the process each put them in the file first.
TEST(FilterMessage, RunLogWrittenBeforeErrorsAtStageEndsAndAtExit) {
  TempDir dir;
  LogsIn logs(dir.path());
  const std::string run_log = dir / "run.log.0000";
  filter_message(kRunLog, "read start.\n");
  filter_message(kErrorLog, "can not read x.\n");
  EXPECT_EQ(read_file(run_log), " read start.\n");
  filter_message(kRunLog, "stage end.\n");
  flush_logs();
  EXPECT_EQ(read_file(run_log), " read start.\n stage end.\n");
  // The statement runs in a child process, which the flush above leaves without gathered records
  // to write a second time.
  EXPECT_EXIT(
      {
        filter_message(kRunLog, "last words.\n");
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file(run_log), " read start.\n stage end.\n last words.\n");
}

// An error line that the error log cannot take is not lost.
TEST(FilterMessage, ErrorLineGoesToStandardErrorWhenTheLogCannotBeOpened) {
  TempDir dir;
  // The variable is set in the child, so the parent's environment stays as it was. The pattern is
  // matched against the child's standard error.
  EXPECT_EXIT(
      {
        setenv("FILTER_ERRFILE", (dir / "absent/err").c_str(), 1);
        filter_message(kErrorLog, "can not read %s.\n", "step 7");
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "can not read step 7\\.");
}

}  // namespace

namespace {

// An unwritable run log is named on standard error once, however many
// records it loses: a missing folder, and a full disk (/dev/full).
TEST(FilterMessage, AnUnwritableRunLogIsNamedOnStandardErrorOnce) {
  TempDir dir;
  ASSERT_EQ(symlink("/dev/full", (dir / "full.0000").c_str()), 0);
  const struct {
    std::string base;
    const char* why;
  } cases[] = {{dir / "absent/run", "No such file or directory"}, {dir / "full", "No space left on device"}};
  for (const auto& c : cases) {
    setenv("FILTER_LOGFILE", c.base.c_str(), 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
      filter_message(kRunLog, "record %d\n", i);
      flush_logs();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "can not write the run log " + c.base + ".0000: " + c.why + ".\n");
  }
  unsetenv("FILTER_LOGFILE");
}

}  // namespace

namespace {

const int64_t kPieces = 1200;
const int kPieceRecords = 100;
const char kRecord[] = "piece %4lld record %3d, with words enough to make a record of about ninety bytes\n";

struct OrderedRun {
  std::string run_log;
  std::string error_log;
  std::vector<int64_t> handed_on;
  bool succeeded = false;
  size_t most_held = 0;
};

// Pieces of work on `threads` threads whose records are more than the
// bound on what the logs hold, with an error line in every fiftieth and
// piece `failing` failing. With several threads, piece 0 waits until the
// others hold half the bound, so that the later pieces run well ahead.
OrderedRun run_pieces(int threads, int64_t failing) {
  TempDir dir;
  OrderedRun result;
  LogsIn logs(dir.path());
  OrderedLogs ordered(kPieces, [&](int64_t p) { result.handed_on.push_back(p); });
  std::atomic<int64_t> next{0};
#pragma omp parallel num_threads(threads)
  for (int64_t p = next++; p < kPieces; p = next++) {
    ordered.begin_piece(p);
    while (p == 0 && threads > 1 && ordered.most_held() < kMostHeldLogBytes / 2) std::this_thread::yield();
    for (int i = 0; i < kPieceRecords; ++i) {
      filter_message(kRunLog, kRecord, static_cast<long long>(p), i);
      if (p % 50 == 20 && i == 7) filter_message(kErrorLog, "piece %lld error at %d.\n", static_cast<long long>(p), i);
    }
    ordered.end_piece(p != failing);
  }
  result.succeeded = ordered.all_succeeded();
  result.most_held = ordered.most_held();
  result.run_log = logs.run_log();
  result.error_log = logs.error_log();
  return result;
}

// The pieces' records reach the logs in piece order, up to and with those
// of the piece that failed, the same bytes on one thread and on seven; what
// is held meanwhile never passes the bound.
TEST(OrderedLogs, RecordsInPieceOrderWithinTheBoundOnAnyNumberOfThreads) {
  for (int64_t failing : {int64_t{-1}, int64_t{870}}) {
    const int64_t last = failing < 0 ? kPieces - 1 : failing;
    const OrderedRun one = run_pieces(1, failing);
    const OrderedRun seven = run_pieces(7, failing);
    EXPECT_EQ(one.succeeded, failing < 0);
    EXPECT_EQ(seven.succeeded, failing < 0);
    EXPECT_EQ(std::count(one.run_log.begin(), one.run_log.end(), '\n'), (last + 1) * kPieceRecords);
    EXPECT_GT(one.run_log.size(), kMostHeldLogBytes);
    char last_record[128];
    std::snprintf(last_record, sizeof last_record, kRecord, static_cast<long long>(last), kPieceRecords - 1);
    EXPECT_EQ(one.run_log.substr(one.run_log.rfind(" piece")), std::string(" ") + last_record);
    EXPECT_TRUE(seven.run_log == one.run_log) << failing;
    EXPECT_EQ(seven.error_log, one.error_log);
    const int64_t last_error = last - (last - 20) % 50;  // the last piece with an error line
    EXPECT_EQ(one.error_log.substr(one.error_log.rfind(" piece")),
              " piece " + std::to_string(last_error) + " error at 7.\n");
    std::vector<int64_t> handed_on(static_cast<size_t>(failing < 0 ? kPieces : failing));
    std::iota(handed_on.begin(), handed_on.end(), 0);
    EXPECT_EQ(one.handed_on, handed_on);
    EXPECT_EQ(seven.handed_on, handed_on);
    EXPECT_EQ(one.most_held, 0u);
    EXPECT_GE(seven.most_held, kMostHeldLogBytes / 2);
    EXPECT_LE(seven.most_held, kMostHeldLogBytes);
  }
}

}  // namespace
