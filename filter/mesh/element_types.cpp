/*
 * Holds the node counts that build_conn_offsets adds up into element starts, with small helpers
 * for type codes, their log lines and fixed-size text fields.
 */
#include "mesh/element_types.h"

#include <cstring>

#include "io/filter_message.h"
#include "mesh/log_texts.h"

namespace morv {

const int32_t kUcdNodeCounts[16] = {1, 2, 3, 4, 4, 5, 6, 8, 3, 6, 8, 10, 13, 15, 20, 0};

int element_code_of_type_index(int type_index) { return type_index <= 14 ? type_index : 0; }

void log_element_type_counts(const int64_t types[16]) {
  for (int code = 0; code < 16; ++code) {
    // Codes 0, 1, 8 and 15 have no name and get no line.
    if (kElementTypeCountNames[code] == nullptr) continue;
    filter_message(kRunLog, kElementTypeCountReport, kElementTypeCountNames[code], code,
                   static_cast<long long>(types[code]));
  }
}

std::string text16_string(const Text16& text) {
  // A full field has no zero byte; all 16 characters are then taken.
  const char* end = static_cast<const char*>(std::memchr(text.data(), '\0', text.size()));
  return std::string(text.data(), end == nullptr ? text.size() : end - text.data());
}

}  // namespace morv
