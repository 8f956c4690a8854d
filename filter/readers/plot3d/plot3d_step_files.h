// What the solution and the function files of the steps have in common:
// one file per step, a header of a block count and per-block dimensions,
// then the blocks one after the other.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/parameters.h"
#include "readers/plot3d/plot3d_dataset.h"

namespace morv {

// The texts and the header shape of one kind of step file.
struct StepFileKind {
  const char* open_failure;
  const char* count_failure;
  const char* header_failure;  // the header does not describe the grid's blocks
  const char* source;          // of the failures above
  const char* block_failure;   // a block's values cannot be read
  const char* block_source;
  int32_t header_values;  // int32 per block in the dimensions record
};

// Every function below gives false after the abort line (or the error
// line) that stops the read.

// Opens the step file of step offset s.
[[nodiscard]] bool open_step_file(Plot3dRecordReader& in, const FilterParam& param, const Plot3dFileConfig& section,
                                  const StepFileKind& kind, int64_t s);

// When the files have a block count: the count of every step's file, which
// must be the grid's. Then opens step 0's file as `first` and reads its
// dimensions record into `values` (header_values per block); `first` stays
// open after it.
[[nodiscard]] bool read_step_headers(Plot3dRecordReader& first, const FilterParam& param,
                                     const Plot3dFileConfig& section, const StepFileKind& kind,
                                     const Plot3dDataSet& set, std::vector<int32_t>& values);

// Stops the read when dimensions i, j, k of step-file block b are not those
// of the grid block.
[[nodiscard]] bool check_step_block(const Plot3dRecordReader& in, const StepFileKind& kind, int32_t b,
                                    const int32_t* ijk, const Plot3dGridBlock& grid);

// The byte position of every block's first record in a binary step file,
// into `offsets`, block b holding reals[b] reals in `records` records.
// Stops the read when the rest of `first` (after its header) cannot hold
// all blocks.
[[nodiscard]] bool step_block_offsets(const Plot3dRecordReader& first, const Plot3dFileConfig& section,
                                      const StepFileKind& kind, const std::vector<int64_t>& reals, int64_t records,
                                      std::vector<int64_t>& offsets);

// Opens step s's file at the first record of block b: a binary file at the
// block's offset, a text file by reading past its header and the
// `reals_before` reals of the blocks before b (a text file cannot be
// positioned by byte offsets). Then checks that the rest of the file holds
// `reals` reals in `records` records.
[[nodiscard]] bool open_step_block(Plot3dRecordReader& in, const FilterParam& param, const Plot3dFileConfig& section,
                                   const StepFileKind& kind, int32_t nblocks, int64_t s, int64_t offset,
                                   int64_t reals_before, int64_t reals, int64_t records);

// The record of `nvars` variables of `npoints` points each, into `values`
// (make_variable_set: its arrays are reused when they fit).
[[nodiscard]] bool read_step_variables(Plot3dRecordReader& in, const Plot3dFileConfig& section,
                                       const StepFileKind& kind, int32_t nvars, int64_t npoints,
                                       Plot3dVariableSet& values);

}  // namespace morv
