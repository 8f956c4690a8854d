// Variable sets: the arrays of one block (coordinates, solution or function
// variables) in the precision of their file, read out as float32 so that
// nothing after the reader sees the file precision.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "readers/plot3d/plot3d_record_reader.h"

// One array of a set's npoints elements.
struct p3d_var {
  std::variant<std::unique_ptr<float[]>, std::unique_ptr<double[]>> data;
  float min = 0;  // the range of get, once p3d_varset_extent has run
  float max = 0;

  int32_t type() const { return data.index() == 0 ? kP3dFloat32 : kP3dFloat64; }
  // Element i as float32, rounded to nearest from float64.
  float get(int64_t i) const;
};

struct p3d_varset {
  int64_t npoints = 0;
  std::vector<p3d_var> vars;
  int32_t nvars() const { return static_cast<int32_t>(vars.size()); }
};

// Adds a variable of `type` (kP3dFloat32 or kP3dFloat64) with npoints
// elements left unset; nullptr after the allocation message when the
// memory cannot be had. A set takes any number of variables.
p3d_var* p3d_varset_add(p3d_varset& set, int32_t type);

// Makes the set hold `nvars` variables of `npoints` elements of `type`,
// left unset. Arrays it already has of that size and type are kept: a set
// filled step after step allocates once. False after the allocation
// message.
bool p3d_varset_make(p3d_varset& set, int32_t nvars, int64_t npoints, int32_t type);

// Reads the variable's npoints elements (filter_io_readBuffer). The
// elements a text file leaves unset are 0.
int p3d_var_read(filter_io_reader& reader, p3d_var& var, int64_t npoints);

// Writes all variables point by point into a float32 array: per point,
// `lead` entries skipped, the variables in order, `trail` entries skipped;
// with lead + nvars + trail = m_nkinds this is the node-major m_values.
// Sets each variable's min and max on the way (p3d_varset_extent).
void p3d_varset_interleave(p3d_varset& set, float* destination, int32_t lead, int32_t trail);

// Each variable's min and max: of get over all points, both starting at
// point 0, replaced only by a strictly smaller or larger value.
void p3d_varset_extent(p3d_varset& set);

// Variable v's min and max, as the interleaving or the extent left them,
// to min[first + v] and max[first + v].
void p3d_varset_ranges(const p3d_varset& set, float* min, float* max, int64_t first);
