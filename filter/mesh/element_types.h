// Element type codes (the AVS UCD cell type numbers), used for every input,
// with their node counts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace morv {

enum ElementCode : int8_t {
  kPoint = 0,
  kLine = 1,
  kTriangle = 2,
  kQuadrilateral = 3,
  kTetrahedron = 4,
  kPyramid = 5,
  kPrism = 6,
  kHexahedron = 7,
  kLine2 = 8,
  kTriangle2 = 9,
  kQuadrilateral2 = 10,
  kTetrahedron2 = 11,
  kPyramid2 = 12,
  kPrism2 = 13,
  kHexahedron2 = 14,
};

// Nodes per element, by code; entry 15 is 0.
extern const int32_t kUcdNodeCounts[16];

// Element type code of element-type index t (0 to 15) of a mixed run.
[[nodiscard]] int element_code_of_type_index(int type_index);

// The twelve "|||| Trai    (type 2)  : ..." lines of the per-type counts.
void log_element_type_counts(const int64_t types[16]);

// A 16-byte text field (component name or unit): ends at its first zero
// byte or after 16 bytes.
using Text16 = std::array<char, 16>;
std::string text16_string(const Text16& text);

}  // namespace morv
