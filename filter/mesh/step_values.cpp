#include "mesh/step_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "io/allocation.h"
#include "mesh/log_texts.h"

namespace morv {

void average_element_values(const Mesh& mesh, Variables& variables, const float* elem_values) {
  const int64_t nnodes = mesh.m_nnodes;
  const int32_t nkinds = variables.m_nkinds;
  const int32_t first = variables.m_nnodekinds;
  const int32_t elem_kinds = variables.m_nelemkinds;
#pragma omp parallel for schedule(static)
  for (int64_t n = 0; n < nnodes; ++n) {
    const int64_t start = mesh.m_elem_in_node_start[n];
    const int32_t count = mesh.m_elem_in_node_count[n];
    for (int32_t k = 0; k < elem_kinds; ++k) {
      const bool has_null = variables.m_nullflags[first + k] != 0;
      const float null_value = variables.m_nulldatas[first + k];
      double sum = 0;
      int64_t summed = 0;
      for (int32_t i = 0; i < count; ++i) {
        const int64_t element = mesh.m_elem_in_node[start + i] - 1;
        const float value = elem_values[element * elem_kinds + k];
        if (has_null && value == null_value) continue;
        sum += value;
        ++summed;
      }
      variables.m_values[n * nkinds + first + k] =
          summed == 0 ? null_value : static_cast<float>(sum / static_cast<double>(summed));
    }
  }
}

namespace {

// Nodes per piece of the range scan.
const int64_t kRangePiece = int64_t{1} << 16;
// Nodes scanned side by side within a piece.
const int kLanes = 8;

// The scan of one kind over nodes [begin, end) from bounds `low` and `high`:
// a value replaces a bound only when it is strictly beyond it, skipping
// the kind's null value when `skip_null`.
void scan_kind(const float* values, int32_t nkinds, int64_t begin, int64_t end, bool skip_null,
               float null_value, float& low, float& high) {
  for (int64_t n = begin; n < end; ++n) {
    const float value = values[n * nkinds];
    if (skip_null && value == null_value) continue;
    if (value > high) high = value;
    if (value < low) low = value;
  }
}

// The same scan from +/-inf, in kLanes interleaved scans joined in lane
// order: the dependency chain of one bound no longer sets the pace. The
// lanes find the same bound value; where it compares equal to another,
// both are the same bits, except for zeros of either sign, of which the
// scan keeps the first in node order: a zero bound is found again by the
// plain scan.
template <bool kSkipNull>
void scan_piece(const float* values, int32_t nkinds, int64_t begin, int64_t end, float null_value, float& low,
                float& high) {
  float lows[kLanes];
  float highs[kLanes];
  for (int j = 0; j < kLanes; ++j) {
    lows[j] = INFINITY;
    highs[j] = -INFINITY;
  }
  int64_t n = begin;
  for (; n + kLanes <= end; n += kLanes) {
    for (int j = 0; j < kLanes; ++j) {
      const float value = values[(n + j) * nkinds];
      const bool taken = !(kSkipNull && value == null_value);
      highs[j] = taken && value > highs[j] ? value : highs[j];
      lows[j] = taken && value < lows[j] ? value : lows[j];
    }
  }
  float piece_low = INFINITY;
  float piece_high = -INFINITY;
  for (int j = 0; j < kLanes; ++j) {
    if (highs[j] > piece_high) piece_high = highs[j];
    if (lows[j] < piece_low) piece_low = lows[j];
  }
  scan_kind(values, nkinds, n, end, kSkipNull, null_value, piece_low, piece_high);
  if (piece_low == 0.0f || piece_high == 0.0f) {
    piece_low = INFINITY;
    piece_high = -INFINITY;
    scan_kind(values, nkinds, begin, end, kSkipNull, null_value, piece_low, piece_high);
  }
  low = piece_low;
  high = piece_high;
}

}  // namespace

// One pass over the nodes, piece by piece on all threads; each piece keeps
// the first of its smallest and of its largest values (strict comparisons,
// NaN never taken, +/-inf where it has none), and the pieces are joined in
// node order by the same comparisons. That is the scan from node 0 to the
// last, value for value: a later value replaces the bound only when it is
// strictly beyond it, so even of two zeros of different sign the first
// stays, and a NaN at node 0 of a kind without null flag stays the bound.
void set_step_value_ranges(int64_t nnodes, Variables& variables, int64_t step_offset) {
  const int32_t nkinds = variables.m_nkinds;
  const float* values = variables.m_values.data();
  const int64_t pieces = nnodes > 0 ? (nnodes + kRangePiece - 1) / kRangePiece : 0;
  std::vector<float> piece_low(static_cast<size_t>(pieces * nkinds), INFINITY);
  std::vector<float> piece_high(static_cast<size_t>(pieces * nkinds), -INFINITY);
  std::vector<char> has_null(static_cast<size_t>(nkinds));
  for (int32_t k = 0; k < nkinds; ++k) has_null[k] = variables.m_nullflags[k] != 0;
#pragma omp parallel for schedule(static) if (pieces > 1)
  for (int64_t p = 0; p < pieces; ++p) {
    const int64_t end = std::min(nnodes, (p + 1) * kRangePiece);
    for (int32_t k = 0; k < nkinds; ++k) {
      float& low = piece_low[p * nkinds + k];
      float& high = piece_high[p * nkinds + k];
      if (has_null[k] != 0) {
        scan_piece<true>(values + k, nkinds, p * kRangePiece, end, variables.m_nulldatas[k], low, high);
      } else {
        scan_piece<false>(values + k, nkinds, p * kRangePiece, end, 0.0f, low, high);
      }
    }
  }
  for (int32_t k = 0; k < nkinds; ++k) {
    const int64_t at = step_offset * nkinds + k;
    const float null_value = variables.m_nulldatas[k];
    float low = variables.m_value_min[at];
    float high = variables.m_value_max[at];
    if (has_null[k]) {
      low = FLT_MAX;
      high = -FLT_MAX;
    } else if (nnodes > 0) {
      low = high = values[k];
    }
    for (int64_t p = 0; p < pieces; ++p) {
      const float piece_high_k = piece_high[p * nkinds + k];
      const float piece_low_k = piece_low[p * nkinds + k];
      if (piece_high_k > high) high = piece_high_k;
      if (piece_low_k < low) low = piece_low_k;
    }
    variables.m_value_min[at] = low;
    variables.m_value_max[at] = high;
    variables.mt_nullflag[at] = variables.m_nullflags[k];
    variables.mt_nulldata[at] = null_value;
  }
}

bool allocate_step_arrays(const Mesh& mesh, Variables& variables) {
  const int64_t ranges = static_cast<int64_t>(variables.m_nsteps) * variables.m_nkinds;
  return allocate_array(variables.m_value_min, ranges, kValueMinAllocation) &&
         allocate_array(variables.m_value_max, ranges, kValueMinAllocation) &&
         allocate_array(variables.mt_nulldata, ranges, kNulldataAllocation) &&
         allocate_array(variables.mt_nullflag, ranges, kNullflagAllocation) &&
         allocate_array(variables.m_values, mesh.m_nnodes * variables.m_nkinds, kValuesAllocation);
}

}  // namespace morv
