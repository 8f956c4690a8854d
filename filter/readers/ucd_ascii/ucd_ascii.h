// AVS UCD ASCII: the step-list file and the classic single-step file.
//
// The file "in_dir/ucd_inp" is opened once by read_ucd_inp_file and stays
// open in m_inp_file; every other call reads on from where the last one
// stopped, so they must come in block order:
//   find_ucd_inp_step(1), read_ucd_ascii_geom, read_ucd_ascii_value(-1),
//   rewind_ucd_inp_file, then per step S: find_ucd_inp_step(S),
//   skip_ucd_ascii_geom when the block has a mesh part, read_ucd_ascii_value(S).
// A classic file (first significant line: nodes, cells, node data, cell data,
// model data) is one step with a mesh part; it serves start_step == end_step.
// Every call returns 0, or 255 after its message in the error log.
#pragma once

#include <cstdint>

#include "mesh/conversion_state.h"

// Opens the file and reads the step count and the mode line (or recognises
// the classic layout, which behaves as mode 2). Rejects step lists of
// binary files, which start with a mode line.
int read_ucd_inp_file(FilterContext& ctx);
// Reads on to the line that holds "step<step>" (classic file: back to its
// start). A step that is not found is an error.
int find_ucd_inp_step(FilterContext& ctx, int32_t step);
// The mesh part of a block: nodes, elements, their connectivity as node ids
// (Fparam.nodesearch set when the ids are not 1..N).
int read_ucd_ascii_geom(FilterContext& ctx);
// Passes over the mesh part of a block, which must have the counts of the
// mesh read.
int skip_ucd_ascii_geom(FilterContext& ctx);
// The variable part of a block: component tables, node ids and element ids.
// `step` -1 establishes the variable layout without storing values; a step
// of 0 or more fills m_values (element values averaged onto the nodes) and
// the step's value ranges, and must have the layout of the -1 call.
int read_ucd_ascii_value(FilterContext& ctx, int32_t step);
// Back to the start of the file, so that the step loop finds step 1 again.
void rewind_ucd_inp_file(FilterContext& ctx);
