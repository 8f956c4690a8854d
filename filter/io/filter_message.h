// The run log and the error log.
#pragma once

enum { kErrorLog = 0, kRunLog = 1 };

// Formats the message like printf and appends one record (a blank and the
// message, at most 255 characters of it) to the error log (kind 0) or the
// run log (kind 1). The log names come from FILTER_ERRFILE / FILTER_LOGFILE,
// read on every call, followed by ".0000". Each record is on disk when the
// call returns; calls from several threads never mix their records. A
// record the error log cannot take goes to standard error instead.
// Returns 0 when the record was written or the log cannot be opened, -1
// when the write failed.
int filter_message(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Every error-log record goes to standard error as well (the command line's
// console view of a failure); off by default.
void set_error_echo(bool on);

// Error-log records go to standard error alone, and no log file is made:
// for tools that read an output set and keep no log.
void set_errors_to_stderr(bool on);
