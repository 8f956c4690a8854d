/*
 * Sends records to the run log and the error log and reads the files back, checking the form of a
 * record, the file it goes to and the moment it gets there. Each test works in a temporary
 * directory of its own and points the logs into it, mostly through LogsIn. File names come from
 * FILTER_LOGFILE and FILTER_ERRFILE with .0000 added. These variables belong to the whole process,
 * so a value left set reaches the tests that run later. The last tests cover process exit, in
 * child processes, and records captured on many threads.
 */
#include "io/filter_message.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "test_support.h"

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
  // The call returns 0 although nothing is written, and it must not create the directory.
  EXPECT_EQ(filter_message(kRunLog, "lost\n"), 0);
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

// Work done on many threads, its records captured per piece and replayed
// in the pieces' order, gives the logs of the same work done in order.
TEST(FilterMessage, CapturedRecordsReplayedInTheOrderOfTheWork) {
  TempDir dir;
  LogsIn logs(dir.path());
  const int pieces = 64;
  // One capture for each piece, so that no two threads share one, in whatever order the dynamic
  // schedule hands out the pieces.
  std::vector<LogCapture> captures(pieces);
#pragma omp parallel for schedule(dynamic, 1) num_threads(8)
  for (int p = 0; p < pieces; ++p) {
    capture_logs(&captures[p]);
    filter_message(kRunLog, "piece %d start.\n", p);
    if (p % 16 == 5) filter_message(kErrorLog, "piece %d failed.\n", p);
    filter_message(kRunLog, "piece %d end.\n", p);
    capture_logs(nullptr);
  }
  // While captured, error records stay out of the files too, and so do not push run-log records
  // there.
  EXPECT_EQ(logs.run_log(), "");
  std::string run;
  std::string errors;
  for (int p = 0; p < pieces; ++p) {
    replay_logs(captures[p]);
    run += " piece " + std::to_string(p) + " start.\n piece " + std::to_string(p) + " end.\n";
    if (p % 16 == 5) errors += " piece " + std::to_string(p) + " failed.\n";
  }
  EXPECT_EQ(logs.run_log(), run);
  EXPECT_EQ(logs.error_log(), errors);
}

}  // namespace
