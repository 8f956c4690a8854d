// The sub-volume index file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/index_mesh_part.h"
#include "writers/pass_output.h"

// Writes the index file under its part name, through out.index_part_fd,
// emptied first: the mesh totals, the layout, the step range and the
// counts and box of every sub-volume. False after its message.
[[nodiscard]] bool write_qvi(const PassOutput& out, const float min[3], const float max[3]);

// Appends the minimum and maximum of every kind in every step through the
// same descriptor. The file keeps its part name: the run gives it the
// final name when every pass is done. False after its message.
[[nodiscard]] bool write_qvi_value(const PassOutput& out);

// The forms for a block of a data set whose blocks share the sub-volumes
// (out.blocks), called once per block. write_qvi_multi, after the block's
// geometry: adds the block's node and element totals and per sub-volume
// counts, widens the boxes; during the last block writes the file as
// write_qvi does, with the totals. write_qvi_value_multi, after the block's
// steps: takes the lower minimum and the higher maximum of every kind and
// step; during the last block writes them as write_qvi_value does. Earlier
// blocks write no file. False after the message.
[[nodiscard]] bool write_qvi_multi(const PassOutput& out, const float min[3], const float max[3]);
[[nodiscard]] bool write_qvi_value_multi(const PassOutput& out);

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
