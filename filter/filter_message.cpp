#include "filter_message.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The system always runs as one process, number 0.
const int kProcessNumber = 0;

// Both the file name and the message fit a 256-byte buffer; longer texts are
// cut to 255 characters.
const size_t kTextBuffer = 256;

}  // namespace

int filter_message(int kind, const char* format, ...) {
  const char* variable = kind == kErrorLog ? "FILTER_ERRFILE" : "FILTER_LOGFILE";
  const char* base = std::getenv(variable);
  if (base == nullptr) base = kind == kErrorLog ? "./morv_filter.err" : "./morv_filter.log";
  char name[kTextBuffer];
  std::snprintf(name, sizeof name, "%s.%04d", base, kProcessNumber);

  char message[kTextBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);

  // One record, one write to a file opened for appending: the kernel appends
  // it whole, so records of concurrent calls never interleave.
  char record[2 * kTextBuffer];
  int length = std::snprintf(record, sizeof record, "%s %s", "", message);

  int fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  ssize_t written = write(fd, record, static_cast<size_t>(length));
  (void)written;  // a log that cannot take the record loses it, as a log that cannot be opened
  return close(fd);
}
