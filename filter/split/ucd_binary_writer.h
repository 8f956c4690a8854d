// One element type of a mixed mesh with the values of one step, written as
// an AVS UCD binary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "readers/ucd_binary/ucd_binary_records.h"

// The mesh and step that the subsets are taken from.
struct UcdSubsetSource {
  const Mesh& mesh;
  const Variables& variables;
  // The node indices (from 0) of every subset, one subset after the other.
  const std::vector<int32_t>& subset_nodes;
  // The number (from 1) in its subset of each mesh node of the subset at hand.
  const std::vector<int32_t>& nodes_trans;
  const UcdTitle& title;
};

// The file of element type `type` and `step`:
// "out_dir/TT-out_prefix<step><in_suffix>", the step written with `format`.
std::string type_file_path(const FilterParam& param, int32_t type, int64_t step);

// Writes the subset of the `nelements` elements of type `type`, whose
// `nnodes` nodes start at node_offset of subset_nodes, with the values of
// `step` to its type_file_path: no record markers,
// node layout 1, node ids 1..n, all kinds as node data of datatype 1 and no
// element data. 0 or 255.
[[nodiscard]] int write_ucdbin(const UcdSubsetSource& source, const FilterParam& param, int32_t step, int32_t type,
                 int64_t nelements, int64_t nnodes, int64_t node_offset);
