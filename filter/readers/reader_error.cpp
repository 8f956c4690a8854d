/*
 * Logs a reader's closing error line; the constant false lets callers return the call directly.
 */
#include "readers/reader_error.h"

#include "io/filter_message.h"
#include "readers/log_texts.h"

namespace morv {

bool reader_error(const char* text, int line, const char* source) {
  filter_message(kErrorLog, kReaderAbortError, text, line, source);
  return false;
}

}  // namespace morv
