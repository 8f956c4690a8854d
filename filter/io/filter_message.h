// The run log and the error log.
#pragma once

#include <string>
#include <vector>

enum { kErrorLog = 0, kRunLog = 1 };

// Formats the message like printf and appends one record (a blank and the
// message, at most 255 characters of it) to the error log (kind 0) or the
// run log (kind 1). The log names come from FILTER_ERRFILE / FILTER_LOGFILE,
// read on every call, followed by the process number as ".%04d" (".0000"
// for a run of one process). An error record is on disk when
// the call returns; run-log records are gathered and written by flush_logs,
// before every error record, when the buffer fills, and at exit. Calls from
// several threads never mix their records. A record the error log cannot
// take goes to standard error instead.
// Returns 0 when the record was written or the log cannot be opened, -1
// when the write failed.
int filter_message(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes the run-log records gathered so far: at the end of each stage.
void flush_logs();

// The process number of the log names, from the first record on.
void set_log_process(int number);

// The name of the error log (kErrorLog) or the run log (kRunLog) of
// process `number`, as the records of that process go to it now.
std::string log_file_name(int kind, int number);

// Every error-log record goes to standard error as well (the command line's
// console view of a failure); off by default.
void set_error_echo(bool on);

// The records of one piece of work done on a worker thread, kept apart so
// that they reach the logs in the order of the work, not of the threads.
struct LogCapture {
  std::string run_log;              // records, one after another
  std::vector<std::string> errors;  // error records
};

// While `capture` is set on a thread, that thread's records go to it
// instead of the logs; null ends it.
void capture_logs(LogCapture* capture);
// Writes a capture's records to the logs as filter_message would have.
void replay_logs(const LogCapture& capture);

// Error-log records go to standard error alone, and no log file is made:
// for tools that read an output set and keep no log.
void set_errors_to_stderr(bool on);
