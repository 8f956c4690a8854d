#include "mesh/step_values.h"

#include <cfloat>

#include "io/allocation.h"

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

void set_step_value_ranges(int64_t nnodes, Variables& variables, int64_t step_offset) {
  const int32_t nkinds = variables.m_nkinds;
  for (int32_t k = 0; k < nkinds; ++k) {
    const int64_t at = step_offset * nkinds + k;
    const bool has_null = variables.m_nullflags[k] != 0;
    const float null_value = variables.m_nulldatas[k];
    float low = variables.m_value_min[at];
    float high = variables.m_value_max[at];
    int64_t n = 0;
    if (has_null) {
      low = FLT_MAX;
      high = -FLT_MAX;
    } else if (nnodes > 0) {
      low = high = variables.m_values[k];
      n = 1;
    }
    for (; n < nnodes; ++n) {
      const float value = variables.m_values[n * nkinds + k];
      if (has_null && value == null_value) continue;
      if (value > high) high = value;
      if (value < low) low = value;
    }
    variables.m_value_min[at] = low;
    variables.m_value_max[at] = high;
    variables.mt_nullflag[at] = variables.m_nullflags[k];
    variables.mt_nulldata[at] = null_value;
  }
}

bool allocate_step_arrays(const Mesh& mesh, Variables& variables) {
  const int64_t ranges = static_cast<int64_t>(variables.m_nsteps) * variables.m_nkinds;
  return allocate_array(variables.m_value_min, ranges, "m_value_min") &&
         allocate_array(variables.m_value_max, ranges, "m_value_min") &&
         allocate_array(variables.mt_nulldata, ranges, "mt_nulldata") &&
         allocate_array(variables.mt_nullflag, ranges, "mt_nullflag") &&
         allocate_array(variables.m_values, mesh.m_nnodes * variables.m_nkinds, "values");
}
