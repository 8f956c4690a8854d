/*
 * Keeps each variable of a block in its own array, in float or double, and hands the values on as
 * float32. Variables are added one at a time and filled by a read; after that the set can be
 * interleaved into a node-major array or asked for its ranges. The array's type is picked by
 * std::visit on the variant.
 */
#include "readers/plot3d/plot3d_varset.h"

#include <algorithm>
#include <new>

#include "io/allocation.h"

namespace {

// Points per piece of the interleaving: the piece of the destination
// stays in the cache while every variable is written into it.
const int64_t kTile = 2048;

// Needs at least one point, since data[0] starts the range. A NaN there stays as both ends, while
// a later NaN is passed over because its comparisons are false.
template <class T>
void extent_of(const T* data, int64_t npoints, float& low, float& high) {
  low = high = static_cast<float>(data[0]);
  for (int64_t p = 1; p < npoints; ++p) {
    const float value = static_cast<float>(data[p]);
    if (value < low) low = value;
    if (value > high) high = value;
  }
}

}  // namespace

float p3d_var::get(int64_t i) const {
  return std::visit([i](const auto& array) { return static_cast<float>(array[i]); }, data);
}

p3d_var* p3d_varset_add(p3d_varset& set, int32_t type) {
  p3d_var var;
  const size_t count = static_cast<size_t>(set.npoints);
  try {
    // Left unset: a binary read fills every element or fails.
    if (type == kP3dFloat32) {
      var.data = std::unique_ptr<float[]>(new float[count]);
    } else {
      var.data = std::unique_ptr<double[]>(new double[count]);
    }
    // Stays inside the try because growing the list can throw bad_alloc as well.
    set.vars.push_back(std::move(var));
  } catch (const std::bad_alloc&) {
    report_allocation_failure("p3d_var");
    return nullptr;
  }
  // Points at the element inside the set, not at a copy, so it is good only while that element
  // stays in place.
  return &set.vars.back();
}

int p3d_var_read(filter_io_reader& reader, p3d_var& var, int64_t npoints) {
  return std::visit(
      [&](auto& array) {
        // Zeroed first so that elements a text read leaves untouched are 0 and not indeterminate.
        if (!reader.binary) std::fill(array.get(), array.get() + npoints, 0);
        return filter_io_readBuffer(reader, array.get(), npoints);
      },
      var.data);
}

void p3d_varset_interleave(const p3d_varset& set, float* destination, int32_t lead, int32_t trail) {
  // With lead 3, 5 variables and trail 1 the stride is 9, so variable 2 of point 4 lands at 4 * 9
  // + 3 + 2 = 41.
  const int64_t stride = lead + set.nvars() + trail;
  const int64_t tiles = (set.npoints + kTile - 1) / kTile;
#pragma omp parallel for schedule(static)
  // Tiles cover separate points, so threads write separate elements and need no lock.
  for (int64_t t = 0; t < tiles; ++t) {
    const int64_t first = t * kTile;
    const int64_t end = std::min(first + kTile, set.npoints);
    for (int32_t v = 0; v < set.nvars(); ++v) {
      float* out = destination + lead + v;
      std::visit(
          [&](const auto& array) {
            for (int64_t p = first; p < end; ++p) out[p * stride] = static_cast<float>(array[p]);
          },
          set.vars[v].data);
    }
  }
}

void p3d_varset_extent(p3d_varset& set) {
  // Without points there is no data[0] to start from, and min and max keep their values.
  if (set.npoints < 1) return;
  for (p3d_var& var : set.vars) {
    std::visit([&](const auto& array) { extent_of(array.get(), set.npoints, var.min, var.max); }, var.data);
  }
}

void p3d_varset_ranges(p3d_varset& set, float* min, float* max, int64_t first) {
  // Ranges are worked out afresh here, so no earlier extent call is needed.
  p3d_varset_extent(set);
  for (int32_t v = 0; v < set.nvars(); ++v) {
    min[first + v] = set.vars[v].min;
    max[first + v] = set.vars[v].max;
  }
}
