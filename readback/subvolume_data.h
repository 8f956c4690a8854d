// The geometry and the values of one sub-volume, read from the files of an
// output set in whichever layout it has.
#pragma once

#include <cstdint>
#include <vector>

#include "readback/output_set.h"

namespace morv {

// How the values of a step lie in the value files.
struct ValueLayout {
  int64_t per_node = 0;     // values per node
  bool node_major = false;  // node after node; otherwise value after value
};

// The value layout of the set. Files that hold one component give its
// values node after node. Files that hold every kind give them kind after
// kind, unless `every_kind_node_major` says that the conversion chose the
// node-major order of every kind; a layout without node-major values is
// always kind after kind.
// False after an error line when the values per node cannot be told.
[[nodiscard]] bool value_layout(const OutputSet& set, bool every_kind_node_major, ValueLayout& layout);

struct SubVolumeData {
  std::vector<float> coords;      // x, y, z per node
  std::vector<uint32_t> connect;  // corners per element: local node numbers from 0
  std::vector<float> values;      // value after value: value j of node i at j * nodes + i
};

// Every connectivity entry of sub-volume s lies below its node count;
// false after a line naming the first that does not.
[[nodiscard]] bool check_connectivity(const OutputSet& set, int32_t s, const std::vector<uint32_t>& connect);

// Reads sub-volume s (from 0): its geometry, and its values at `step` (a
// step number) unless `layout.per_node` is 0. False after an error line.
[[nodiscard]] bool read_subvolume(const OutputSet& set, int32_t s, int32_t step, const ValueLayout& layout,
                                  SubVolumeData& data);

}  // namespace morv
