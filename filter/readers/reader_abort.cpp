/*
 * Fatal reader errors pass through reader_stop to one replaceable handler shared by the whole
 * process.
 */
#include "readers/reader_abort.h"

#include <cstdlib>

#include "io/filter_message.h"

namespace {

[[noreturn]] void exit_failed() { std::exit(1); }

AbortHandler abort_handler = exit_failed;

}  // namespace

void reader_abort(const char* text, int line, const char* source) {
  filter_message(kErrorLog, " ##!! Error: %s. !!## | Aborting at line %d in %s.\n", text, line, source);
  reader_stop();
}

void reader_stop() {
  abort_handler();
  // Returning from a [[noreturn]] function would be undefined behaviour.
  std::exit(1);  // a handler that returns after all
}

// Null restores the default, so reader_stop always has a handler to call.
void set_abort_handler(AbortHandler handler) { abort_handler = handler == nullptr ? exit_failed : handler; }
