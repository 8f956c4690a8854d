// The conversion driver: reads the mesh through the reader, decomposes it
// into sub-volumes, writes the geometry and converts every time step.
#pragma once

#include "mesh/parameters.h"
#include "readers/reader.h"
#include "run/progress.h"

// The driver's run over the data set of `reader`, block after block for a
// multi-block data set. False after the failure's lines in the error log.
[[nodiscard]] bool filter_convert(const FilterParam& param, Reader& reader, Progress& progress);
