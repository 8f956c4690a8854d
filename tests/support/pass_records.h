// What a stage test works on: the parameters, and the mesh, variables and
// decomposition of one pass.
#pragma once

#include <cstdint>
#include <vector>

#include "decompose/decomposition.h"
#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "writers/pass_output.h"

using namespace morv;

struct PassRecords {
  FilterParam param;
  Mesh mesh;
  Variables variables;
  Decomposition dec;
  std::vector<int32_t> nodes_trans;  // the local numbering of one sub-volume

  // What the writers see of these records.
  PassOutput output() const {
    return PassOutput{mesh,            variables,       dec,           OutputNames{param.out_dir, param.out_prefix},
                      param.component, param.file_type, param.out_num, param.start_step,
                      param.end_step,   {}};
  }

  // The value arrays of the steps start_step to end_step, sized and zeroed
  // as the driver sizes them before the first step.
  void size_step_arrays() {
    const int64_t steps = param.end_step - param.start_step + 1;
    const size_t ranges = static_cast<size_t>(steps * variables.m_nkinds);
    variables.m_nsteps = static_cast<int32_t>(steps);
    variables.m_values.assign(static_cast<size_t>(mesh.m_nnodes * variables.m_nkinds), 0.0f);
    variables.m_value_min.assign(ranges, 0.0f);
    variables.m_value_max.assign(ranges, 0.0f);
    variables.mt_nulldata.assign(ranges, 0.0f);
    variables.mt_nullflag.assign(ranges, 0);
  }
};
