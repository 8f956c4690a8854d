/*
 * Holds the node count of each element type code, with small helpers for the per-type log lines
 * and fixed-width text fields.
 */
#include "mesh/element_types.h"

#include <cstring>

#include "io/filter_message.h"

const int32_t kUcdNodeCounts[16] = {1, 2, 3, 4, 4, 5, 6, 8, 3, 6, 8, 10, 13, 15, 20, 0};

// Index 15 has no element code and falls back to 0, the point.
int element_code_of_type_index(int type_index) { return type_index <= 14 ? type_index : 0; }

void log_element_type_counts(const int64_t types[16]) {
  static const struct {
    int code;
    const char* name;
  } kLogged[] = {{2, "Trai"},   {3, "Quad"},   {4, "Tetra"},   {5, "Pyramid"},
                 {6, "Prism"},  {7, "Hexa"},   {9, "Trai2"},   {10, "Quad2"},
                 {11, "Tetra2"}, {12, "Pyramid2"}, {13, "Prism2"}, {14, "Hexa2"}};
  for (const auto& type : kLogged) {
    filter_message(kRunLog, "|||| %-8s(type%2d)  : %10lld\n", type.name, type.code,
                   static_cast<long long>(types[type.code]));
  }
}

std::string text16_string(const Text16& text) {
  const char* end = static_cast<const char*>(std::memchr(text.data(), '\0', text.size()));
  // A field that uses all 16 bytes has no zero byte, so its full size is taken.
  return std::string(text.data(), end == nullptr ? text.size() : end - text.data());
}
