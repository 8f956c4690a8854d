#include "readers/plot3d/plot3d_variable_set.h"

#include <algorithm>
#include <limits>
#include <new>

#include "io/allocation.h"
#include "readers/plot3d/log_texts.h"

namespace morv {

namespace {

// Points per piece of the conversion, which runs on all threads. A piece
// of the interleaved destination stays in the cache while every variable
// is written into it.
const int64_t kTile = 2048;

// Points [first, end) of one variable as float32, stored at
// out[p * stride] when kStore, and their range. The piece that starts at
// point 0 starts from its value, every other piece from the empty range:
// combined in order with the same strict comparisons, the pieces give what
// one pass from point 0 gives, ties of -0 and +0 and NaNs included.
template <bool kStore, class T>
void convert_piece(const T* data, int64_t first, int64_t end, float* out, int64_t stride, float& low, float& high) {
  // Locals: the stores to `out` could otherwise alias the range.
  float piece_low = first == 0 ? static_cast<float>(data[0]) : std::numeric_limits<float>::infinity();
  float piece_high = first == 0 ? static_cast<float>(data[0]) : -std::numeric_limits<float>::infinity();
  for (int64_t p = first; p < end; ++p) {
    const float value = static_cast<float>(data[p]);
    if (kStore) out[p * stride] = value;
    if (value < piece_low) piece_low = value;
    if (value > piece_high) piece_high = value;
  }
  low = piece_low;
  high = piece_high;
}

// Every variable of the set converted piece by piece on all threads, for
// any number of threads with the same result; into destination + v when
// it is not nullptr. Sets each variable's min and max.
void convert(Plot3dVariableSet& set, float* destination, int64_t stride) {
  const int32_t nvars = set.nvars();
  const int64_t npoints = set.npoints;
  const int64_t pieces = (npoints + kTile - 1) / kTile;
  if (pieces == 0) return;
  std::vector<float> lows(static_cast<size_t>(nvars * pieces));
  std::vector<float> highs(static_cast<size_t>(nvars * pieces));
  std::visit(
      [&](const auto& array) {
#pragma omp parallel for schedule(static)
        for (int64_t t = 0; t < pieces; ++t) {
          const int64_t first = t * kTile;
          const int64_t end = std::min(first + kTile, npoints);
          for (int32_t v = 0; v < nvars; ++v) {
            const auto* values = array.get() + v * npoints;
            float& low = lows[v * pieces + t];
            float& high = highs[v * pieces + t];
            if (destination != nullptr) {
              convert_piece<true>(values, first, end, destination + v, stride, low, high);
            } else {
              convert_piece<false>(values, first, end, nullptr, 0, low, high);
            }
          }
        }
      },
      set.data);
  for (int32_t v = 0; v < nvars; ++v) {
    Plot3dVariableRange& var = set.vars[v];
    var.min = lows[v * pieces];
    var.max = highs[v * pieces];
    for (int64_t t = 1; t < pieces; ++t) {
      if (lows[v * pieces + t] < var.min) var.min = lows[v * pieces + t];
      if (highs[v * pieces + t] > var.max) var.max = highs[v * pieces + t];
    }
  }
}

}  // namespace

float Plot3dVariableSet::get(int32_t v, int64_t p) const {
  return std::visit([&](const auto& array) { return static_cast<float>(array[v * npoints + p]); }, data);
}

bool make_variable_set(Plot3dVariableSet& set, int32_t nvars, int64_t npoints, int32_t type) {
  const bool kept = set.npoints == npoints && set.nvars() == nvars && set.type() == type &&
                    std::visit([](const auto& array) { return array != nullptr; }, set.data);
  if (kept) return true;
  set = Plot3dVariableSet();
  const size_t count = static_cast<size_t>(nvars) * static_cast<size_t>(npoints);
  try {
    // Left unset: a binary read fills every element or fails.
    if (type == kPlot3dFloat32) {
      set.data = std::unique_ptr<float[]>(new float[count]);
    } else {
      set.data = std::unique_ptr<double[]>(new double[count]);
    }
    std::visit([count](const auto& array) { fault_in_block(array.get(), count * sizeof array[0]); }, set.data);
    set.vars.resize(static_cast<size_t>(nvars));
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kPlot3dVariableSetAllocation);
    set = Plot3dVariableSet();
    return false;
  }
  set.npoints = npoints;
  return true;
}

bool read_variable_set(Plot3dRecordReader& reader, Plot3dVariableSet& set) {
  const int64_t count = set.nvars() * set.npoints;
  return std::visit(
      [&](auto& array) {
        if (!reader.binary) std::fill(array.get(), array.get() + count, 0);
        return read_buffer(reader, array.get(), count);
      },
      set.data);
}

void interleave_variables(Plot3dVariableSet& set, float* destination, int32_t lead, int32_t trail) {
  convert(set, destination + lead, lead + set.nvars() + trail);
}

void set_variable_extents(Plot3dVariableSet& set) { convert(set, nullptr, 0); }

void copy_variable_ranges(const Plot3dVariableSet& set, float* min, float* max, int64_t first) {
  for (int32_t v = 0; v < set.nvars(); ++v) {
    min[first + v] = set.vars[v].min;
    max[first + v] = set.vars[v].max;
  }
}

}  // namespace morv
