#include "readers/reader_error.h"

#include "io/filter_message.h"

bool reader_error(const char* text, int line, const char* source) {
  filter_message(kErrorLog, " ##!! Error: %s. !!## | Aborting at line %d in %s.\n", text, line, source);
  return false;
}
