// AVS field data sets: the description file (field_description.cpp), the
// grid coordinates (field_coordinates.cpp) and the values per step
// (field_values.cpp). Every operation returns false after its message in
// the error log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/binary_file.h"
#include "mesh/parameters.h"
#include "readers/reader.h"

namespace morv {

// Where one coordinate or value component of one step lies.
struct fld_file {
  std::string fname;  // data file, relative to in_dir
  std::string ftype;  // file type word, at most 15 characters
  int32_t skip = 0;
  int32_t offset = 0;
  int64_t stride = 1;
  int8_t close = 1;
};

// One time step of a description: nspace coordinate entries and veclen
// value entries.
struct fld_step {
  std::vector<fld_file> coord;
  std::vector<fld_file> value;
};

// What the description file says of the grid and its files.
struct FieldDescription {
  int64_t nstep = 1;
  int64_t ndim = 1;
  int64_t dim1 = 1;
  int64_t dim2 = 1;
  int64_t dim3 = 1;
  bool dim_given[3] = {false, false, false};  // dim1, dim2, dim3 appeared
  int64_t nspace = 1;
  int64_t veclen = 1;
  std::string data;   // at most 15 characters
  std::string field;  // at most 15 characters
  // The last file, type, skip and stride given for each coordinate and for
  // the values: a summary for the run log.
  std::string coordfile[3];
  std::string coordtype[3];
  int64_t coordskip[3] = {0, 0, 0};
  int64_t coordstride[3] = {1, 1, 1};
  std::string valuefile;
  std::string valuetype;
  int64_t valueskip = 0;
  float min_ext[3] = {0, 0, 0};
  float max_ext[3] = {0, 0, 0};
  std::vector<fld_step> stepf;
};

class AvsFieldReader : public SinglePassReader {
 public:
  explicit AvsFieldReader(const FilterParam& param) : param_(param) {}

  bool read_mesh(Mesh& mesh, Variables& variables) override;
  bool check_inputs(const Mesh& mesh) const override;
  bool read_grid_coordinates(Mesh& mesh) override;
  bool read_step(int32_t step, Mesh& mesh, Variables& variables) override;
  std::vector<std::string> step_files(int32_t step) const override;
  // The description, the coordinate files of step 0 or the geometry file,
  // and the value files of the steps.
  std::vector<std::string> input_files(int64_t first_step, int64_t last_step) const override;

  // Reads in_dir/field_file into the description and its step table, and
  // sets the cell model of the grid (node and cell counts, element type,
  // m_nkinds = veclen). When in_prefix is empty the table must cover the
  // steps start_step to end_step and name their value files.
  [[nodiscard]] bool read_filter_fld(Mesh& mesh, Variables& variables);
  // Fills m_coords (3 x m_nnodes, allocated and zeroed by the caller):
  // computed for a uniform grid (whose extent it completes), read from the
  // coordinate files of step 0 otherwise or, when the description names
  // none, from geom_file.
  [[nodiscard]] bool read_struct_grid(Mesh& mesh);
  // The coordinate files or the geometry file hold the grid's nodes: checked
  // before the coordinates are allocated.
  [[nodiscard]] bool check_coordinate_files(const Mesh& mesh) const;
  // Every value component of every step of the range has a file, and a
  // per-step variable file serves a veclen of 1: checked before the table
  // is logged, so that a veclen no line backs never logs a huge table.
  [[nodiscard]] bool check_value_names() const;
  // The first step's value files hold a value for every node: checked
  // before the grid is allocated, so that a few bytes of description never
  // ask for the memory of a huge grid.
  [[nodiscard]] bool check_value_files(const Mesh& mesh) const;
  // Coordinates from the coordinate files of step 0; sets m_min and m_max.
  [[nodiscard]] bool read_fld_coords(Mesh& mesh);
  // Coordinates from the EnSight Gold structured geometry file geom_file;
  // sets m_min and m_max.
  [[nodiscard]] bool read_geom_file(Mesh& mesh);
  // Loads step offset s (step - start_step) from the files of the step
  // table into m_values, with its ranges in m_value_min/max; files whose
  // entry says close=0 stay open for the next step.
  [[nodiscard]] bool read_fld_values(int s, const Mesh& mesh, Variables& variables);
  // Loads step `step` from the EnSight Gold per-node variable file
  // in_dir/in_prefix + step + in_suffix (one value per node, so veclen 1).
  [[nodiscard]] bool read_step_file_values(int step, const Mesh& mesh, Variables& variables);

  const FieldDescription& description() const { return fld_; }
  // The file of value kind `kind` kept open for the next step, or null.
  const BinaryReader* kept_value_file(int32_t kind) const {
    return static_cast<size_t>(kind) < m_value_files.size() ? m_value_files[kind].get() : nullptr;
  }
  int32_t last_value_step() const { return m_last_value_step; }

 private:
  const FilterParam& param_;
  FieldDescription fld_;
  // Value files kept open between steps, one per kind, and the step offset
  // of the last step loaded.
  std::vector<std::unique_ptr<BinaryReader>> m_value_files;
  int32_t m_last_value_step = -1;
};

std::unique_ptr<Reader> make_avs_field_reader(const FilterParam& param);

// Whether the file at `path` has at least `bytes` bytes: false after the
// "can not open" line, or the "the file ends before <what>" line.
[[nodiscard]] bool data_file_holds(const std::string& path, int64_t bytes, const char* what);

// Element type of the binary data files, named by the `data` word.
enum class FieldData { kByte, kShort, kInteger, kFloat, kDouble, kUnknown };
FieldData field_data_type(const std::string& word);
// Bytes per element; 1 for an unknown word.
int64_t field_data_size(FieldData type);

// Reads `count` values from the file's current position: an element, then
// every `stride`-th element after it, `block` elements per read (the whole
// span in one read when block <= 0). Value i is converted to float32 and
// stored at out[i * out_stride]. When fewer values are there (the file ends,
// or the type is unknown) logs "read error <read> != <count> ." and returns
// false.
[[nodiscard]] bool read_field_data(BinaryReader& in, FieldData type, int64_t count, int64_t stride, int64_t block,
                     float* out, int64_t out_stride);

}  // namespace morv
