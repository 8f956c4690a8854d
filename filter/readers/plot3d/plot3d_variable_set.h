// Variable sets: the arrays of one block (coordinates, solution or function
// variables) in the precision of their file, read out as float32 so that
// nothing after the reader sees the file precision.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "readers/plot3d/plot3d_record_reader.h"

namespace morv {

// The range of one variable, once the interleaving or the extent has run.
struct Plot3dVariableRange {
  float min = 0;
  float max = 0;
};

// nvars variables of npoints points. The variables lie one after the other
// in one array, as a record holds them, so that a record is read, and its
// bytes swapped, in one piece.
struct Plot3dVariableSet {
  int64_t npoints = 0;
  std::vector<Plot3dVariableRange> vars;
  std::variant<std::unique_ptr<float[]>, std::unique_ptr<double[]>> data;

  int32_t nvars() const { return static_cast<int32_t>(vars.size()); }
  int32_t type() const { return data.index() == 0 ? kPlot3dFloat32 : kPlot3dFloat64; }
  // Point p of variable v as float32, rounded to nearest from float64.
  float get(int32_t v, int64_t p) const;
};

// Makes the set hold `nvars` variables of `npoints` elements of `type`
// (kPlot3dFloat32 or kPlot3dFloat64), any number of them, left unset. An array it
// already has of that size and type is kept: a set filled step after step
// allocates once. False after the allocation message.
[[nodiscard]] bool make_variable_set(Plot3dVariableSet& set, int32_t nvars, int64_t npoints, int32_t type);

// Reads all variables, nvars * npoints elements (read_buffer).
// The elements a text file leaves unset are 0.
[[nodiscard]] bool read_variable_set(Plot3dRecordReader& reader, Plot3dVariableSet& set);

// Writes all variables point by point into a float32 array: per point,
// `lead` entries skipped, the variables in order, `trail` entries skipped;
// with lead + nvars + trail = m_nkinds this is the node-major m_values.
// Sets each variable's min and max on the way (set_variable_extents).
void interleave_variables(Plot3dVariableSet& set, float* destination, int32_t lead, int32_t trail);

// Each variable's min and max: of get over all points, both starting at
// point 0, replaced only by a strictly smaller or larger value.
void set_variable_extents(Plot3dVariableSet& set);

// Variable v's min and max, as the interleaving or the extent left them,
// to min[first + v] and max[first + v].
void copy_variable_ranges(const Plot3dVariableSet& set, float* min, float* max, int64_t first);

}  // namespace morv
