// A PLOT3D data set: a multi-block structured grid in one grid file, with
// optionally a solution (Q) file and a function file per step. The grid is
// read once and kept; solution and function blocks are read for one block
// and one step at a time.
//
// Every record below is one FBLOCK of the record layer. Reals have the
// section's precision; counts, dimensions and iblanks are int32.
//   grid:      [nblocks] | i j k per block | per block: x, y, z of every
//              point (i fastest), then an iblank per point when configured
//   solution:  [nblocks] | i j k per block | per block: mach alpha reyn time,
//              then q1..q5 of every point
//   function:  [nblocks] | i j k nvars per block | per block: the variables
// The block count is there when the section's useblockcount is 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/parameters.h"
#include "readers/plot3d/plot3d_config.h"
#include "readers/plot3d/plot3d_variable_set.h"

namespace morv {

struct Plot3dGridBlock {
  int32_t i = 0;
  int32_t j = 0;
  int32_t k = 0;
  int64_t npoints = 0;
  // x, y and z; each variable's min and max are the block's extent.
  Plot3dVariableSet coords;
};

struct Plot3dSolutionBlock {
  int32_t i = 0;
  int32_t j = 0;
  int32_t k = 0;
  int64_t npoints = 0;
};

struct Plot3dFunctionBlock {
  int32_t i = 0;
  int32_t j = 0;
  int32_t k = 0;
  int64_t npoints = 0;
  int32_t nvars = 0;
};

struct Plot3dDataSet {
  int32_t nsteps = 0;  // end_step - start_step + 1
  int32_t nblocks = 0;
  std::vector<Plot3dGridBlock> blocks;
  std::vector<Plot3dSolutionBlock> sblocks;  // empty without a solution section
  std::vector<Plot3dFunctionBlock> fblocks;  // empty without a function section
  // Byte position of each block's first record in a binary step file, the
  // same in every step (computed from step 0's header).
  std::vector<int64_t> sblock_offsets;
  std::vector<int64_t> fblock_offsets;
  // Extent of all blocks.
  float min_x = 0;
  float max_x = 0;
  float min_y = 0;
  float max_y = 0;
  float min_z = 0;
  float max_z = 0;
};

// Reads the grid file, logs the extents, then reads the solution and
// function headers of the sections given. Every function below gives false
// after the abort line (or the error line) that stops the read.
[[nodiscard]] bool plot3d_read_grid(const FilterParam& param, const Plot3dConfiguration& config, Plot3dDataSet& set);

// The grid file of the coordinate section: in_dir/<prefix>.<suffix>.
std::string plot3d_grid_file_name(const FilterParam& param, const Plot3dFileConfig& grid);

// The step file of step offset s: in_dir/<prefix><start_step + s as %06lld>.<suffix>
// when start_step + end_step > 0, else in_dir/<prefix>.<suffix>.
std::string plot3d_step_file_name(const FilterParam& param, const Plot3dFileConfig& section, int64_t s);

// The header of the solution files: the block counts of every step's file
// (when useblockcount is 1), step 0's dimensions, sblocks and the offsets.
[[nodiscard]] bool plot3d_read_solution_headers(const FilterParam& param, const Plot3dFileConfig& section,
                                                Plot3dDataSet& set);
// The same for the function files: fblocks with their variable counts.
[[nodiscard]] bool plot3d_read_function_headers(const FilterParam& param, const Plot3dFileConfig& section,
                                                Plot3dDataSet& set);

// q1..q5 of block b in step offset s, into a set of five variables.
[[nodiscard]] bool plot3d_read_solution_block(const FilterParam& param, const Plot3dFileConfig& section,
                                              const Plot3dDataSet& set, int32_t b, int64_t s,
                                              Plot3dVariableSet& values);
// The nvars function variables of block b in step offset s. Both reuse
// the arrays `values` has from the step before when they fit.
[[nodiscard]] bool plot3d_read_function_block(const FilterParam& param, const Plot3dFileConfig& section,
                                              const Plot3dDataSet& set, int32_t b, int64_t s,
                                              Plot3dVariableSet& values);

}  // namespace morv
