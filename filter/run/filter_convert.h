// The conversion driver: reads the mesh through the reader, decomposes it
// into sub-volumes, writes the geometry and converts every time step.
#pragma once

#include <string>

#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "readers/reader.h"
#include "run/process_group.h"
#include "run/progress.h"

namespace morv {

// The driver's run over the passes of the data set of `reader`
// (run/run_passes.h), by the processes of `group`, which share out the
// steps, into the output set it holds from its first output to its end
// (run/output_set.h; `param_file` is the run's parameter file). False on
// every process of the group after the failure's lines in the error log of
// the process that failed.
[[nodiscard]] bool filter_convert(const FilterParam& param, const std::string& param_file, Reader& reader,
                                  const ProcessGroup& group, Progress& progress);

// What a pass sets up before its first step: the value ranges of every step
// and kind, the values of one step and, when there are element components,
// the elements of every node. False after the error line.
[[nodiscard]] bool prepare_steps(Mesh& mesh, Variables& variables);

}  // namespace morv
