#include "mesh/parameters.h"

#include <limits.h>

#include <cstring>

#include "io/text_format.h"

namespace morv {

namespace {

// Passes over the digits at `at`; false when their number is above PATH_MAX
// (no step file name could be opened with such a width or precision).
bool bounded_digits(const std::string& format, size_t& at) {
  long long number = 0;
  for (; at < format.size() && format[at] >= '0' && format[at] <= '9'; ++at) {
    number = 10 * number + (format[at] - '0');
    if (number > PATH_MAX) return false;
  }
  return true;
}

}  // namespace

bool is_step_format(const std::string& format) {
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0'", format[i]) != nullptr) ++i;
    if (!bounded_digits(format, i)) return false;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!bounded_digits(format, i)) return false;
    }
    if (i >= format.size() || std::strchr("diouxX", format[i]) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

std::string step_text(const FilterParam& param, int64_t step) {
  // The format was checked by read_filter_param to take exactly one int.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return text_format(param.format.c_str(), static_cast<int>(step));
#pragma GCC diagnostic pop
}

}  // namespace morv
