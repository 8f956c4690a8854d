/*
 * Formats a notice once, logs it, and repeats it on standard error while the echo flag is set.
 */
#include "io/notice.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "io/filter_message.h"
#include "io/text_format.h"

namespace morv {

namespace {

std::atomic<bool> echo_notices{false};

}  // namespace

void set_notice_echo(bool on) { echo_notices = on; }

void filter_notice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = text_vformat(format, args);
  va_end(args);
  // Passed through "%s", so that a percent sign in the finished text is not read as a format
  // again.
  filter_message(kRunLog, "%s", text.c_str());
  if (!echo_notices) return;
  if (isatty(STDERR_FILENO)) std::fputs("\r\033[K", stderr);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace morv
