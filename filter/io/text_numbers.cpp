#include "io/text_numbers.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace morv {

namespace {

// isspace in the "C" locale.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The start of a number that from_chars reads as the C functions do, after
// the white space that they pass over: a digit or a point, after a minus
// sign or not. nullptr for anything else ('+', "inf", "nan", no number).
const char* plain_number(const char* p, const char* end) {
  while (p != end && is_space(*p)) ++p;
  const char* first = p != end && *p == '-' ? p + 1 : p;
  if (first == end || !(is_digit(*first) || *first == '.')) return nullptr;
  return p;
}

template <class T, class Convert>
const char* scan(const char* begin, const char* end, T& value, Convert convert) {
  if (const char* p = plain_number(begin, end)) {
    const std::from_chars_result result = std::from_chars(p, end, value);
    // from_chars reads the "0" of "0x1p3" and stops; strtod reads on in
    // hexadecimal. Out of range, from_chars leaves the value unset where
    // the C functions give infinity or the underflowed value.
    if (result.ec == std::errc() && (result.ptr == end || (*result.ptr != 'x' && *result.ptr != 'X')))
      return result.ptr;
  }
  const std::string text(begin, end);
  char* stop = nullptr;
  value = convert(text.c_str(), &stop);
  return begin + (stop - text.c_str());
}

}  // namespace

const char* scan_strtod(const char* begin, const char* end, double& value) {
  return scan(begin, end, value, [](const char* text, char** stop) { return std::strtod(text, stop); });
}

const char* scan_strtof(const char* begin, const char* end, float& value) {
  return scan(begin, end, value, [](const char* text, char** stop) { return std::strtof(text, stop); });
}

const char* scan_strtoll(const char* begin, const char* end, long long& value) {
  return scan(begin, end, value, [](const char* text, char** stop) { return std::strtoll(text, stop, 10); });
}

}  // namespace morv
