// The sub-volume index file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/block_totals.h"
#include "writers/index_mesh_part.h"
#include "writers/pass_output.h"

namespace morv {

// After the geometry of each block: adds the block's node and element
// totals and per sub-volume counts to `totals`, widening the boxes (the box
// given, the leaf boxes of the octree). With the last block, writes the
// index file under its part name, through out.index_part_fd, emptied
// first: the mesh totals, the layout, the step range and the counts and
// box of every sub-volume. False after its message.
[[nodiscard]] bool write_qvi(const PassOutput& out, BlockTotals& totals, const float min[3], const float max[3]);

// After the steps of each block: takes the lower minimum and the higher
// maximum of every kind and step into `totals`. With the last block,
// appends them through the same descriptor. The file keeps its part name:
// the run gives it the final name when every pass is done. False after its
// message.
[[nodiscard]] bool write_qvi_value(const PassOutput& out, BlockTotals& totals);

// What an index file holds, as write_qvi and write_qvi_value lay it out.
struct IndexFileContents {
  int32_t element_type = 0;
  int32_t layout = 0;  // 0, 1 or 2
  int32_t out_num = 0;
  int32_t nkinds = 0;
  int32_t start_step = 0;
  int32_t end_step = 0;
  int32_t nvolumes = 0;
  IndexMeshPart mesh;
  // Per step index and kind: minimum, then maximum. Empty when the file
  // ends after the sub-volume boxes.
  std::vector<float> ranges;
};

// Reads an index file. False after a message naming the file when it is
// not one: too short for its header or sub-volume part, counts, layout or
// element type out of range, or value ranges that are neither absent nor
// complete.
[[nodiscard]] bool read_index_file(const std::string& path, IndexFileContents& contents);

}  // namespace morv
