#include "mesh/parameters.h"

#include <cstring>

#include "io/text_format.h"

bool is_step_format(const std::string& format) {
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0'", format[i]) != nullptr) ++i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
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
