// A reader run the way the filter runs one: the passes of run_passes, each
// read as the conversion driver reads it, with the arrays sized as the
// driver sizes them.
#pragma once

#include "fuzz_drivers.h"
#include "mesh/parameters.h"
#include "readers/reader.h"

using namespace morv;

// run_passes, with a pass function that writes nothing: read_mesh,
// check_inputs, the node search, a structured grid's coordinates, then
// read_step and step_done for every step from start_step to end_step. A
// mixed mesh is read as one pass, not split. False at the first call that
// fails.
bool run_reader(const FilterParam& param, Reader& reader);

// The outcome of a run that gave `accepted`, told from it and the error log.
FuzzOutcome outcome_of(bool accepted);
