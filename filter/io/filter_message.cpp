#include "io/filter_message.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The number of this process among the run's processes: 0 unless set.
int process_number = 0;

// A message fits a 256-byte buffer; a longer one is cut to 255 characters.
// Log names may be as long as the system allows.
const size_t kTextBuffer = 256;

// A log stays open while its name stays the same: a run writes many
// thousands of records, and opening the file for each costs more than the
// record. An error record is one write() to a file opened for appending, so
// it is in the file when the call returns. Run-log records are gathered and
// written in pieces of up to kRunLogBuffer bytes: at the end of each stage
// of the run (flush_logs), before every error record, when the log's name
// changes, and at exit; so a failed run's log holds every record up to its
// failure. (A log truncated meanwhile goes on at its new end; one removed
// meanwhile is not made anew.)
struct OpenLog {
  std::string name;
  int fd = -1;
  std::string pending;  // run-log records not written yet
};

const size_t kRunLogBuffer = 64 * 1024;

std::mutex log_mutex;
OpenLog open_logs[2];
bool echo_errors = false;
bool flush_at_exit = false;
thread_local LogCapture* thread_capture = nullptr;
bool errors_to_stderr = false;

// Writes the records gathered for `log`. False when the write failed.
bool write_pending(OpenLog& log) {
  if (log.pending.empty()) return true;
  bool written = log.fd < 0;  // a log that cannot be opened loses its records
  if (log.fd >= 0) {
    const char* at = log.pending.data();
    size_t left = log.pending.size();
    while (left > 0) {
      const ssize_t n = write(log.fd, at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<size_t>(n);
    }
    written = left == 0;
  }
  log.pending.clear();
  return written;
}

void flush_locked() { write_pending(open_logs[1]); }

// The descriptor of the log whose name is `base` and the process number,
// opened when the name changed; -1 when the file cannot be opened.
int log_descriptor(OpenLog& log, const char* base) {
  char number[16];
  const size_t digits = static_cast<size_t>(std::snprintf(number, sizeof number, ".%04d", process_number));
  const size_t length = std::strlen(base);
  if (log.fd >= 0 && log.name.size() == length + digits && log.name.compare(0, length, base) == 0 &&
      log.name.compare(length, digits, number) == 0)
    return log.fd;
  write_pending(log);
  if (log.fd >= 0) close(log.fd);
  log.name = std::string(base) + number;
  log.fd = open(log.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return log.fd;
}

// Writes an error record (a blank and the message) to the error log named
// by `base`; log_mutex is held.
int write_error_record(const char* base, const char* record, int length) {
  if (errors_to_stderr) return write(STDERR_FILENO, record + 1, static_cast<size_t>(length - 1)) < 0 ? -1 : 0;
  // The run log up to this failure comes first.
  flush_locked();
  const int fd = log_descriptor(open_logs[0], base);
  if (fd >= 0 && write(fd, record, static_cast<size_t>(length)) == length) {
    // On a terminal the echo first clears a progress line drawn in place.
    if (echo_errors && ((isatty(STDERR_FILENO) && write(STDERR_FILENO, "\r\033[K", 4) < 0) ||
                        write(STDERR_FILENO, record + 1, static_cast<size_t>(length - 1)) < 0))
      return -1;
    return 0;
  }
  // A failure must not pass unseen: an error line the error log cannot
  // take goes to standard error.
  if (write(STDERR_FILENO, record, static_cast<size_t>(length)) < 0) return -1;
  return fd < 0 ? 0 : -1;
}

// Adds run-log records to the gathered ones; log_mutex is held.
int append_run_records(const char* base, const char* records, size_t length) {
  OpenLog& log = open_logs[1];
  if (log_descriptor(log, base) < 0) return 0;
  if (!flush_at_exit) {
    std::atexit(flush_logs);
    flush_at_exit = true;
  }
  log.pending.append(records, length);
  return log.pending.size() < kRunLogBuffer || write_pending(log) ? 0 : -1;
}

const char* log_base(bool error_log) {
  const char* base = std::getenv(error_log ? "FILTER_ERRFILE" : "FILTER_LOGFILE");
  if (base != nullptr) return base;
  return error_log ? "./morv_filter.err" : "./morv_filter.log";
}

}  // namespace

int filter_message(int kind, const char* format, ...) {
  const bool error_log = kind == kErrorLog;

  // A blank, then the message.
  char record[1 + kTextBuffer];
  record[0] = ' ';
  char* message = record + 1;
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(message, kTextBuffer, format, args);
  va_end(args);
  const int length = 1 + (written < 0 ? 0 : std::min(written, static_cast<int>(kTextBuffer) - 1));

  if (thread_capture != nullptr) {
    if (error_log) {
      thread_capture->errors.emplace_back(record, static_cast<size_t>(length));
    } else {
      thread_capture->run_log.append(record, static_cast<size_t>(length));
    }
    return 0;
  }
  std::lock_guard<std::mutex> lock(log_mutex);
  if (!error_log) return append_run_records(log_base(false), record, static_cast<size_t>(length));
  return write_error_record(log_base(true), record, length);
}

void flush_logs() {
  std::lock_guard<std::mutex> lock(log_mutex);
  flush_locked();
}

void set_log_process(int number) {
  std::lock_guard<std::mutex> lock(log_mutex);
  process_number = number;
}

std::string log_file_name(int kind, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, ".%04d", number);
  return std::string(log_base(kind == kErrorLog)) + digits;
}

void set_error_echo(bool on) {
  std::lock_guard<std::mutex> lock(log_mutex);
  echo_errors = on;
}

void capture_logs(LogCapture* capture) { thread_capture = capture; }

void replay_logs(const LogCapture& capture) {
  std::lock_guard<std::mutex> lock(log_mutex);
  if (!capture.run_log.empty()) append_run_records(log_base(false), capture.run_log.data(), capture.run_log.size());
  for (const std::string& record : capture.errors)
    write_error_record(log_base(true), record.data(), static_cast<int>(record.size()));
}

void set_errors_to_stderr(bool on) {
  std::lock_guard<std::mutex> lock(log_mutex);
  errors_to_stderr = on;
}
