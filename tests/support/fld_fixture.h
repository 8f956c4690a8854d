// AVS field data sets written by code: description files, binary coordinate
// and value files, EnSight Gold geometry and per-step variable files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pass_records.h"
#include "readers/avs_field/avs_field.h"

using namespace morv;

// The setting lines that describe the grid.
struct FldHeader {
  int64_t ndim = 3;
  int64_t dims[3] = {2, 2, 2};
  int64_t nspace = 3;
  int64_t veclen = 1;
  std::string data = "float";
  std::string field = "rectilinear";
};

// "ndim=3\ndim1=2\n..." up to "field=...\n".
std::string fld_header_text(const FldHeader& header);

// Where one component lies.
struct FldEntry {
  std::string file;
  int64_t skip = 0;
  int64_t stride = 1;
  int close = 1;
};

// "coord 1 file=x.dat filetype=binary skip=0 stride=1 close=1\n" (kind
// "coord" or "variable").
std::string fld_entry_line(const char* kind, int number, const FldEntry& entry);

// The bytes of an array as a binary data file holds it.
template <class T>
std::string binary_of(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// EnSight Gold binary geometry file of one structured block part: the text
// records, ni nj nk, then x, y and z of every node. `xyz` is node-major.
std::string ensight_geometry(const std::string& title, int32_t ni, int32_t nj, int32_t nk,
                             const std::vector<float>& xyz);
// EnSight Gold binary per-node variable file of one part.
std::string ensight_variable(const std::vector<float>& values);

// A whole data set in the layout write_field_data_set writes.
struct FieldDataSet {
  FldHeader header;
  std::vector<float> min_ext;  // three numbers, or empty for no line
  std::vector<float> max_ext;
  // Per coordinate component: the points of its axis (rectilinear) or one
  // value per node (irregular). Empty for a uniform grid.
  std::vector<std::vector<float>> coords;
  // values[step][component]: one value per node.
  std::vector<std::vector<std::vector<float>>> values;
};

// Writes dir/name (the description with an EOT line per step),
// dir/name + ".coord" (the coordinate components one after the other) and
// dir/name + ".<step>" per step (the value components one after the other).
void write_field_data_set(const std::string& dir, const std::string& name, const FieldDataSet& set);

// The node-major x, y, z a reader must produce for the data set (uniform
// grids in float32 from the extents, or from 0 to dim-1 without them).
std::vector<float> field_node_coords(const FieldDataSet& set);

// The records of a pass over an AVS field data set, with its reader.
struct FieldPass : PassRecords {
  AvsFieldReader reader{param};

  FieldPass() = default;
  FieldPass(const FieldPass&) = delete;
  FieldPass& operator=(const FieldPass&) = delete;
  const FieldDescription& fld() const { return reader.description(); }
};

// Writes `text` as dir/grid.fld and reads it with the reader's read_mesh
// (the other settings as ctx.param has them); on success gives the records
// what the driver allocates for a grid: zeroed coordinates and the value
// arrays for the steps start_step to end_step. Returns the read's result.
bool read_field_description(FieldPass& ctx, const std::string& dir, const std::string& text);
