// The tests' own reading of a sub-volume index file (.qvi), written from
// the file layout alone so that a fault in the filter's writer or reader
// cannot hide in both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fields of an index file, named as the filter names them.
struct IndexFile {
  // False when the file is not as long as its counts say: shorter than
  // its header, its sub-volume part or its value ranges, or longer.
  bool whole = false;
  int32_t nnodes = 0;
  int32_t nelements = 0;
  int32_t element_type = 0;
  int32_t layout = 0;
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
  std::vector<float> ranges;      // per step and kind: min, max; empty when absent
};

// The 60-byte header (nine int32, then min and max as float32), then per
// sub-volume 32 bytes (all node counts, all element counts, all boxes),
// then, when the file goes on, the value ranges of every step and kind.
IndexFile decode_index_file(const std::string& path);

// The nine counts of the header in file order: nnodes to nvolumes.
std::vector<int32_t> header_counts(const IndexFile& index);
// The six numbers of sub-volume s's box; none when the file has no such box.
std::vector<float> box_of(const IndexFile& index, int32_t s);
