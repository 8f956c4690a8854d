// AVS UCD binary data sets: one file per step, optionally with 4-byte
// record markers.
#pragma once

#include <cstdint>

#include "mesh/conversion_state.h"

// Reads the mesh and the component descriptions from the file of
// Fparam.start_step. 0 or 255.
int read_ucdbin_geom(FilterContext& ctx);

// Writes the single-type subset of `type` with the values of `step` to
// "out_dir/TT-out_prefix<step><in_suffix>". 0 or 255.
int write_ucdbin(FilterContext& ctx, int32_t step, int32_t type, int64_t nelements,
                 int64_t nnodes, int64_t node_offset);

// Reads the node and element variables of `step` into m_values (element
// values averaged onto nodes) with the step's value ranges. 0 or 255.
int read_ucdbin_data(FilterContext& ctx, int32_t step);
