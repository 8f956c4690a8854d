// The PLOT3D configuration file: where the grid, solution and function files
// are and how each one is encoded.
#pragma once

#include <cstdint>
#include <string>

#include "mesh/parameters.h"

namespace morv {

// The settings of one file kind.
struct Plot3dFileConfig {
  std::string file_prefix;    // file name stem
  std::string file_suffix;    // extension, without the dot
  bool has_iblanks = false;   // grid file: an iblank per point after each block's coordinates
  int32_t readmode = 0;       // 0 text, 1 binary
  int32_t precision = 3;      // element type of the reals: 2 float32, 3 float64
  bool usebytecount = true;   // binary records framed by 4-byte byte counts
  int32_t endian = 0;         // 1: big-endian, bytes reversed after reading
  int32_t kind = 0;           // 0 coordinate, 1 solution, 2 function
  int32_t num_vars = 0;
  bool useblockcount = true;  // the file begins with a block-count record
  bool file_given = false;    // a prefix or suffix was set: the file kind is in use
};

struct Plot3dConfiguration {
  Plot3dFileConfig coordinate;
  Plot3dFileConfig solution;
  Plot3dFileConfig function;
  // Contains "irregular": every block is decomposed in its own index space.
  std::string field_type = "irregular";
};

// Reads in_dir/plot3d_config_file into `config` and reports the three
// records in the run log. False after the abort line when the file cannot
// be opened.
[[nodiscard]] bool read_plot3d_config(const FilterParam& param, Plot3dConfiguration& config);

}  // namespace morv
