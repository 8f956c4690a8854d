// The conversion driver: reads the mesh through the reader, decomposes it
// into sub-volumes, writes the geometry and converts every time step.
#pragma once

#include "mesh/parameters.h"
#include "readers/reader.h"
#include "run/process_group.h"
#include "run/progress.h"

// The driver's run over the data set of `reader`, block after block for a
// multi-block data set, by the processes of `group`, which share out the
// steps. False on every process of the group after the failure's lines in
// the error log of the process that failed.
[[nodiscard]] bool filter_convert(const FilterParam& param, Reader& reader, const ProcessGroup& group,
                                  Progress& progress);
