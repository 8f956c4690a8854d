// KVSML descriptors: one small XML file per sub-volume and step that names
// the sub-volume's coordinate, connectivity and value files.
#pragma once

#include <cstdint>
#include <string>

#include "writers/block_totals.h"
#include "writers/output_names.h"
#include "writers/pass_output.h"

namespace morv {

// The cell_type that a descriptor gives a mesh of `element_type`.
const char* kvsml_cell_type(int element_type);

// The text of the descriptor of sub-volume `number` (from 1) of `nvolumes`
// at `step`, for a mesh of `element_type` whose value files hold `veclen`
// values per node.
std::string kvsml_descriptor(const OutputNames& names, int element_type, int32_t step, int32_t number,
                             int32_t nvolumes, int64_t ncells, int64_t nnodes, int64_t veclen);

// Writes the descriptor of sub-volume `number` (from 1) of `nvolumes` at
// `step` during the last block, whose own counts are `ncells` and
// `nnodes`, with the counts of all blocks; earlier blocks write none. False after
// "can not open %s: %s.\n". Safe to call for several sub-volumes at once.
[[nodiscard]] bool write_kvsml_xmls(const PassOutput& out, const BlockTotals& totals, int32_t step, int32_t number,
                                    int32_t nvolumes, int64_t ncells, int64_t nnodes);

// After the descriptors of every sub-volume at `step`: once those of the
// last step of the last block are written, releases the counts they need.
void end_kvsml_xmls(const PassOutput& out, BlockTotals& totals, int32_t step);

}  // namespace morv
