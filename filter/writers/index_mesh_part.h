// The mesh part of a sub-volume index file.
#pragma once

#include <cstdint>
#include <vector>

namespace morv {

// The mesh totals and box, and per sub-volume its node and element counts
// and its box. The file holds the counts as their low 32 bits.
struct IndexMeshPart {
  int64_t nnodes = 0;
  int64_t nelements = 0;
  float min[3] = {0, 0, 0};
  float max[3] = {0, 0, 0};
  std::vector<int64_t> nodes;  // per sub-volume
  std::vector<int64_t> elems;  // per sub-volume
  std::vector<float> boxes;    // per sub-volume: min x, y, z, max x, y, z
};

}  // namespace morv
