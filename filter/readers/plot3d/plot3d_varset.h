// Variable sets: the arrays of one block (coordinates, solution or function
// variables) in the precision of their file, read out as float32 so that
// nothing after the reader sees the file precision.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "readers/plot3d/plot3d_record_reader.h"

// The range of one variable, once the interleaving or the extent has run.
struct p3d_var {
  float min = 0;
  float max = 0;
};

// nvars variables of npoints points. The variables lie one after the other
// in one array, as a record holds them, so that a record is read, and its
// bytes swapped, in one piece.
struct p3d_varset {
  int64_t npoints = 0;
  std::vector<p3d_var> vars;
  std::variant<std::unique_ptr<float[]>, std::unique_ptr<double[]>> data;

  int32_t nvars() const { return static_cast<int32_t>(vars.size()); }
  int32_t type() const { return data.index() == 0 ? kP3dFloat32 : kP3dFloat64; }
  // Point p of variable v as float32, rounded to nearest from float64.
  float get(int32_t v, int64_t p) const;
};

// Makes the set hold `nvars` variables of `npoints` elements of `type`
// (kP3dFloat32 or kP3dFloat64), any number of them, left unset. An array it
// already has of that size and type is kept: a set filled step after step
// allocates once. False after the allocation message.
[[nodiscard]] bool p3d_varset_make(p3d_varset& set, int32_t nvars, int64_t npoints, int32_t type);

// Reads all variables, nvars * npoints elements (filter_io_readBuffer).
// The elements a text file leaves unset are 0.
[[nodiscard]] bool p3d_varset_read(filter_io_reader& reader, p3d_varset& set);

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
