// printf-style formatting into a std::string, for file names and texts.
#pragma once

#include <cstdarg>
#include <string>

namespace morv {

std::string text_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string text_vformat(const char* format, va_list args);

}  // namespace morv
