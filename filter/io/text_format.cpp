/*
 * Formats in two tries: a 256-byte stack buffer first, then a heap buffer of the length the first
 * try reported.
 */
#include "io/text_format.h"

#include <cstdio>
#include <vector>

namespace morv {

std::string text_vformat(const char* format, va_list args) {
  char small[256];
  // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
  // the second.
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  if (static_cast<size_t>(length) < sizeof small) return std::string(small, length);
  std::vector<char> large(static_cast<size_t>(length) + 1);
  std::vsnprintf(large.data(), large.size(), format, args);
  return std::string(large.data(), length);
}

std::string text_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = text_vformat(format, args);
  va_end(args);
  return text;
}

}  // namespace morv
