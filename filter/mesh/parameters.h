// The parameter record of a run: every setting of the parameter file, read
// once and not changed afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace morv {

class Reader;
struct FilterParam;

// Makes the reader of a data set.
using ReaderFactory = std::unique_ptr<Reader> (*)(const FilterParam& param);

// Every setting of a run. Strings hold at most 511 characters (the line
// capacity of the files they come from).
struct FilterParam {
  std::string in_dir = ".";
  std::string in_prefix;
  std::string in_suffix;
  std::string out_dir = ".";
  std::string out_prefix;
  std::string out_suffix;
  std::string field_file;
  std::string geom_file;
  std::string format = "%05d";
  std::string ucd_inp;
  std::string tmp_dir;
  std::string plot3d_config_file;

  int64_t start_step = 0;
  int64_t end_step = 0;
  int64_t n_layer = 0;
  int64_t elem_ave = 0;
  int64_t component = -1;
  int64_t out_num = 0;
  int64_t nstep = 0;
  int64_t blocksize = 1024000;

  int8_t file_type = 0;
  int8_t avsucd = 0;
  bool struct_grid = false;  // a field or geometry file was named
  bool n_layer_set = false;  // n_layer was given
  int8_t nodesearch = 0;
  int8_t headfoot = 0;
  int8_t mult_element_type = 0;
  int8_t temp_delete = 1;
  int8_t mpi_div = 2;
  int32_t mpi_volume_div = -1;
  int32_t mpi_step_div = -1;
  // The reader of the format that an input key named (stl_ascii_file,
  // plot3d_config_file, vtk_file, ...); null for AVS input, whose reader
  // the other settings choose.
  ReaderFactory make_reader = nullptr;
  bool input_named = false;  // a key that names an input was given
  // The input steps are files this run wrote (the per-type files of the
  // element-type split), which temp_delete 1 removes after their step. Set
  // for the passes over them, never by the parameter file.
  bool temporary_input = false;
};

// True when `format` turns one int into text and can do nothing else: one
// d, i, o, u, x or X conversion with optional flags, a width and a
// precision of at most PATH_MAX, any number of "%%", no other conversion.
[[nodiscard]] bool is_step_format(const std::string& format);

// The step number as the `format` setting writes it inside input file names.
std::string step_text(const FilterParam& param, int64_t step);

}  // namespace morv
