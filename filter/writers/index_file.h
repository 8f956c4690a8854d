// The sub-volume index file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/pass_output.h"

// Creates the index file under its part name and writes the mesh totals,
// the layout, the step range and the counts and box of every sub-volume.
// 0, or 255 after its message.
[[nodiscard]] int write_qvi(const PassOutput& out, const float min[3], const float max[3]);

// Appends the minimum and maximum of every kind in every step, then gives
// the file its final name. 0 or 255.
[[nodiscard]] int write_qvi_value(const PassOutput& out);

// What an index file holds, as write_qvi and write_qvi_value lay it out.
struct IndexFileContents {
  int32_t nnodes = 0;
  int32_t nelements = 0;
  int32_t element_type = 0;
  int32_t layout = 0;  // 0, 1 or 2
  int32_t out_num = 0;
  int32_t nkinds = 0;
  int32_t start_step = 0;
  int32_t end_step = 0;
  int32_t nvolumes = 0;
  float min[3] = {0, 0, 0};
  float max[3] = {0, 0, 0};
  std::vector<int32_t> nodes;     // per sub-volume
  std::vector<int32_t> elements;  // per sub-volume
  std::vector<float> boxes;       // per sub-volume: min x, y, z, max x, y, z
  // Per step index and kind: minimum, then maximum. Empty when the file
  // ends after the sub-volume boxes.
  std::vector<float> ranges;
};

// Reads an index file. False after a message naming the file when it is
// not one: too short for its header or sub-volume part, counts, layout or
// element type out of range, or value ranges that are neither absent nor
// complete.
[[nodiscard]] bool read_index_file(const std::string& path, IndexFileContents& contents);
