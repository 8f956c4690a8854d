#include "io/filter_message.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The system always runs as one process, number 0.
const int kProcessNumber = 0;

// A message fits a 256-byte buffer; a longer one is cut to 255 characters.
// Log names may be as long as the system allows.
const size_t kTextBuffer = 256;

// A log stays open while its name stays the same: a run writes many
// thousands of records, and opening the file for each costs more than the
// record. Each record is still one write() to a file opened for appending,
// so it is in the file when the call returns and concurrent records never
// interleave. (A log truncated meanwhile goes on at its new end; one removed
// meanwhile is not made anew.)
struct OpenLog {
  std::string name;
  int fd = -1;
};

std::mutex log_mutex;
OpenLog open_logs[2];
bool echo_errors = false;
bool errors_to_stderr = false;

// The descriptor of the named log, opened when the name changed; -1 when
// the file cannot be opened.
int log_descriptor(OpenLog& log, const char* name) {
  if (log.fd >= 0 && log.name == name) return log.fd;
  if (log.fd >= 0) close(log.fd);
  log.name = name;
  log.fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return log.fd;
}

}  // namespace

int filter_message(int kind, const char* format, ...) {
  const bool error_log = kind == kErrorLog;
  const char* base = std::getenv(error_log ? "FILTER_ERRFILE" : "FILTER_LOGFILE");
  if (base == nullptr) base = error_log ? "./morv_filter.err" : "./morv_filter.log";
  char number[16];
  std::snprintf(number, sizeof number, ".%04d", kProcessNumber);
  const std::string name = std::string(base) + number;

  char message[kTextBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  char record[2 * kTextBuffer];
  int length = std::snprintf(record, sizeof record, "%s %s", "", message);

  std::lock_guard<std::mutex> lock(log_mutex);
  if (error_log && errors_to_stderr)
    return write(STDERR_FILENO, message, std::strlen(message)) < 0 ? -1 : 0;
  int fd = log_descriptor(open_logs[error_log ? 0 : 1], name.c_str());
  if (fd >= 0 && write(fd, record, static_cast<size_t>(length)) == length) {
    // On a terminal the echo first clears a progress line drawn in place.
    if (error_log && echo_errors &&
        ((isatty(STDERR_FILENO) && write(STDERR_FILENO, "\r\033[K", 4) < 0) ||
         write(STDERR_FILENO, message, std::strlen(message)) < 0))
      return -1;
    return 0;
  }
  // A failure must not pass unseen: an error line the error log cannot
  // take goes to standard error. A lost run-log record is only progress.
  if (error_log && write(STDERR_FILENO, record, static_cast<size_t>(length)) < 0) return -1;
  return fd < 0 ? 0 : -1;
}

void set_error_echo(bool on) {
  std::lock_guard<std::mutex> lock(log_mutex);
  echo_errors = on;
}

void set_errors_to_stderr(bool on) {
  std::lock_guard<std::mutex> lock(log_mutex);
  errors_to_stderr = on;
}
